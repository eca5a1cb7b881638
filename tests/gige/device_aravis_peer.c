/* The third-party GigE Vision consumer against our device: discovers it, reads its features and
 * takes frames, each checked byte for byte against the device's pattern. A test peer only.
 *   device_aravis_peer discover ADDRESS
 *   device_aravis_peer grab ADDRESS FRAMES WIDTH HEIGHT PACKET_SIZE
 * Exit 0 when everything held; the reason on stderr otherwise. */
#include <arv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The device's pattern: byte i of the frame with block ID b is Pattern(i + b % 256). */
static unsigned char Pattern(guint64 index) {
  /* The product wraps modulo 2^32 and its top byte is kept: index 0 gives 0, index 1 gives 158
     (0x9E) and index 2 gives 60 (0x3C). Neighbouring bytes differ widely, so data shifted by one
     place shows. */
  return (unsigned char)(((guint32)index * 2654435761u) >> 24);
}

/* Takes over the error and frees it, so the caller must not use it afterwards. NULL is allowed and
   leaves out the colon and the message. The fixed result 1 lets a caller end with a single return. */
static int Fail(const char* what, GError* error) {
  fprintf(stderr, "aravis peer: %s%s%s\n", what, error ? ": " : "", error ? error->message : "");
  if (error) g_error_free(error);
  return 1;
}

static int Discover(const char* address) {
  /* The refresh has to come first, since the count, addresses and IDs below are read from the list
     it fills. */
  arv_update_device_list();
  for (unsigned i = 0; i < arv_get_n_devices(); ++i) {
    const char* found = arv_get_device_address(i);
    if (found && strcmp(found, address) == 0) {
      printf("found %s at %s\n", arv_get_device_id(i), found);
      return 0;
    }
  }
  return Fail("device not discovered", NULL);
}

static int Grab(const char* address, int frames, int width, int height, int packetSize) {
  GError* error = NULL;
  ArvCamera* camera = arv_camera_new(address, &error);
  if (!camera) return Fail("open", error);
  const char* vendor = arv_camera_get_vendor_name(camera, &error);
  if (error) return Fail("vendor", error);
  const char* serial = arv_camera_get_device_serial_number(camera, &error);
  if (error) return Fail("serial", error);
  printf("vendor %s serial %s\n", vendor, serial);
  arv_camera_set_region(camera, 0, 0, width, height, &error);
  if (error) return Fail("region", error);
  arv_camera_set_pixel_format(camera, ARV_PIXEL_FORMAT_MONO_8, &error);
  if (error) return Fail("pixel format", error);
  /* Aravis can otherwise adjust the packet size when the stream is created, and the frames would
     not come in the size asked for. */
  arv_camera_gv_set_packet_size_adjustment(camera, ARV_GV_PACKET_SIZE_ADJUSTMENT_NEVER);
  arv_camera_gv_set_packet_size(camera, packetSize, &error);
  if (error) return Fail("packet size", error);
  gint x = 0, y = 0, w = 0, h = 0;
  arv_camera_get_region(camera, &x, &y, &w, &h, &error);
  /* A mismatch without an error gets here with a NULL error, so only the words "region read back"
     are printed. */
  if (error || w != width || h != height) return Fail("region read back", error);
  const guint payload = arv_camera_get_payload(camera, &error);
  /* Mono8 takes one byte per pixel: 640 x 480 must give 307200. */
  if (error || payload != (guint)(width * height)) return Fail("payload size", error);
  ArvStream* stream = arv_camera_create_stream(camera, NULL, NULL, &error);
  if (!stream) return Fail("stream", error);
  /* The stream fills buffers that are already queued, so they are pushed before acquisition
     starts. */
  for (int i = 0; i < 8; ++i) arv_stream_push_buffer(stream, arv_buffer_new(payload, NULL));
  arv_camera_start_acquisition(camera, &error);
  if (error) return Fail("start", error);
  int exact = 0;
  for (int taken = 0; taken < frames; ++taken) {
    ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream, 3000000);
    if (!buffer) return Fail("no frame within 3 s", NULL);
    size_t size = 0;
    const unsigned char* data = arv_buffer_get_data(buffer, &size);
    const guint64 block = arv_buffer_get_frame_id(buffer);
    /* The size is compared first, so the byte loop stays inside the data and is skipped for a
       frame already found bad. */
    int good = arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS && size == payload &&
               arv_buffer_get_image_width(buffer) == width &&
               arv_buffer_get_image_height(buffer) == height;
    for (size_t i = 0; good && i < size; ++i) good = data[i] == Pattern(i + block % 256);
    if (!good) {
      fprintf(stderr, "aravis peer: frame %llu status %d size %zu not exact\n",
              (unsigned long long)block, arv_buffer_get_status(buffer), size);
    }
    exact += good;
    /* Handing the buffer back keeps all eight in circulation for runs of more than eight frames. */
    arv_stream_push_buffer(stream, buffer);
  }
  arv_camera_stop_acquisition(camera, &error);
  if (error) return Fail("stop", error);
  printf("%d of %d frames exact\n", exact, frames);
  g_object_unref(stream);
  g_object_unref(camera);
  return exact == frames ? 0 : 1;
}

int main(int argc, char** argv) {
  /* 2 stands for wrong usage, apart from 1 for a failed check. */
  int result = 2;
  if (argc == 3 && strcmp(argv[1], "discover") == 0) {
    result = Discover(argv[2]);
  } else if (argc == 7 && strcmp(argv[1], "grab") == 0) {
    result = Grab(argv[2], atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]));
  } else {
    fprintf(stderr, "usage: %s discover ADDRESS | grab ADDRESS FRAMES WIDTH HEIGHT PACKET_SIZE\n",
            argv[0]);
  }
  arv_shutdown();
  return result;
}
