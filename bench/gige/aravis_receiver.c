/* The other open receiver (Debian's libaravis stream) against our device, for the receiver
 * comparison of bench_gige_receivers; a benchmark peer only, never linked into what we ship.
 *   aravis_receiver ADDRESS PACKET_SIZE SECONDS socket|packet
 * Prints "start" when the measured window opens, then one line
 *   frames N incomplete I missing M bytes B seconds S cpu C
 * (missing: block IDs never delivered; cpu: this process's CPU seconds in the window). */
#include <arv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

static double CpuSeconds(void) {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
         u.ru_stime.tv_usec / 1e6;
}

static int Fail(const char* what, GError* error) {
  fprintf(stderr, "aravis receiver: %s%s%s\n", what, error ? ": " : "",
          error ? error->message : "");
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s ADDRESS PACKET_SIZE SECONDS socket|packet\n", argv[0]);
    return 2;
  }
  GError* error = NULL;
  ArvCamera* camera = arv_camera_new(argv[1], &error);
  if (!camera) return Fail("open", error);
  arv_camera_gv_set_packet_size_adjustment(camera, ARV_GV_PACKET_SIZE_ADJUSTMENT_NEVER);
  arv_camera_gv_set_packet_size(camera, atoi(argv[2]), &error);
  if (error) return Fail("packet size", error);
  arv_camera_gv_set_stream_options(camera, strcmp(argv[4], "packet") == 0
                                               ? ARV_GV_STREAM_OPTION_NONE
                                               : ARV_GV_STREAM_OPTION_PACKET_SOCKET_DISABLED);
  const guint payload = arv_camera_get_payload(camera, &error);
  if (error) return Fail("payload", error);
  ArvStream* stream = arv_camera_create_stream(camera, NULL, NULL, &error);
  if (!stream) return Fail("stream", error);
  for (int i = 0; i < 16; ++i) arv_stream_push_buffer(stream, arv_buffer_new(payload, NULL));
  arv_camera_start_acquisition(camera, &error);
  if (error) return Fail("start", error);
  /* Half a second to settle, as the other receiver gets too. */
  const gint64 settle = g_get_monotonic_time() + 500000;
  while (g_get_monotonic_time() < settle) {
    ArvBuffer* b = arv_stream_timeout_pop_buffer(stream, 100000);
    if (b) arv_stream_push_buffer(stream, b);
  }
  printf("start\n");
  fflush(stdout);
  const double cpu0 = CpuSeconds();
  const gint64 start = g_get_monotonic_time();
  const gint64 end = start + (gint64)(atof(argv[3]) * 1e6);
  unsigned long long frames = 0, incomplete = 0, missing = 0, bytes = 0, last = 0;
  while (g_get_monotonic_time() < end) {
    ArvBuffer* b = arv_stream_timeout_pop_buffer(stream, 100000);
    if (!b) continue;
    const guint64 id = arv_buffer_get_frame_id(b);
    if (last != 0 && id > last + 1) missing += id - last - 1;
    if (id > last) last = id;
    ++frames;
    if (arv_buffer_get_status(b) == ARV_BUFFER_STATUS_SUCCESS) {
      size_t size = 0;
      arv_buffer_get_data(b, &size);
      bytes += size;
    } else {
      ++incomplete;
    }
    arv_stream_push_buffer(stream, b);
  }
  const double seconds = (g_get_monotonic_time() - start) / 1e6;
  const double cpu = CpuSeconds() - cpu0;
  printf("frames %llu incomplete %llu missing %llu bytes %llu seconds %f cpu %f\n", frames,
         incomplete, missing, bytes, seconds, cpu);
  fflush(stdout);
  arv_camera_stop_acquisition(camera, NULL);
  g_object_unref(stream);
  g_object_unref(camera);
  arv_shutdown();
  return 0;
}
