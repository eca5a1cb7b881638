// Test control of the fake port producer (FakePortProducer.cpp), reached through dlsym on the
// loaded module so that the library under test and the test see the same producer state.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// Forgets the URL, the registers, injected results and the call counts.
void FakePort_Reset();
// The URL that GCGetPortURL(Info) report; `reportedSize` is the size they answer (pass
// FAKEPORT_SIZE_OF_URL for the URL's length plus its closing zero).
void FakePort_SetUrl(const char* url, std::size_t reportedSize);
// Places bytes into the register space at an address; reads outside every block fail.
void FakePort_SetRegisters(std::uint64_t address, const void* data, std::size_t size);
// Copies bytes out of the register space; false when they are not all mapped.
bool FakePort_GetRegisters(std::uint64_t address, void* data, std::size_t size);
// Makes call number `callNumber` (1 = the next one; 0 = every call) of an entry point return
// `result` instead of doing its work.
void FakePort_InjectResult(const char* entryPoint, int callNumber, std::int32_t result);
// Bytes that a failing GCReadPort writes into the caller's buffer before it fails.
void FakePort_SetFailedReadFill(int fill);
// A GCReadPort that succeeds reports at most this many bytes read (SIZE_MAX: all asked for).
void FakePort_SetReadReportLimit(std::size_t limit);
// Calls of an entry point since the last reset.
int FakePort_CallCount(const char* entryPoint);
// The port handle of the last call of any entry point.
void* FakePort_LastPortHandle();
}

inline constexpr std::size_t FAKEPORT_SIZE_OF_URL = static_cast<std::size_t>(-1);
