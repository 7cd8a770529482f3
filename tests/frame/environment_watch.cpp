// Loaded into a program with LD_PRELOAD: writes every environment read and change the program makes through
// the C library's functions, one line each, to the file BRELIN_ENVIRONMENT_LOG names:
//   <main|own|named> <thread id> <get|set|unset|put|clear> <name>
//   <main|own|named> <thread id> end
// "main" is the process's first thread, "own" another thread that kept the name the process started with
// (one the program started itself), "named" a thread a library named; "end" is written as a thread started
// with pthread_create returns from its function. BRELIN_ENVIRONMENT_HOLD_MS holds the
// main thread that long before it sets G_FILENAME_ENCODING (the toolkit's first change as it starts), as a
// busy machine would.
//
// The C library's own reads do not pass through getenv here; those of its time zone are noted as "get TZ"
// where the time functions make them: mktime, localtime and tzset at every call, localtime_r at the first.

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

namespace {

template <class Function>
Function* next_definition(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

using GetFunction = char*(const char*);
using SetFunction = int(const char*, const char*, int);
using UnsetFunction = int(const char*);
using PutFunction = int(char*);
using ClearFunction = int();
using MakeTimeFunction = time_t(tm*);
using LocalTimeFunction = tm*(const time_t*);
using LocalTimeIntoFunction = tm*(const time_t*, tm*);
using TimeZoneFunction = void();
using ThreadFunction = void*(void*);
using CreateThreadFunction = int(pthread_t*, const pthread_attr_t*, ThreadFunction*, void*);

// Set once by the constructor, on the main thread before any other starts; never changed after.
int log_file = -1;
long hold_milliseconds = 0;
char program_thread_name[16] = "";
pthread_mutex_t log_lock = PTHREAD_MUTEX_INITIALIZER;
// Whether the C library has read its time zone, after which localtime_r reads it no more.
std::atomic<bool> time_zone_read{false};

__attribute__((constructor)) void open_log() {
  GetFunction* real_getenv = next_definition<GetFunction>("getenv");
  if (const char* path = real_getenv("BRELIN_ENVIRONMENT_LOG")) {
    log_file = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
  if (const char* hold = real_getenv("BRELIN_ENVIRONMENT_HOLD_MS")) hold_milliseconds = std::atol(hold);
  // Programs this one starts inherit the library, but neither the log nor the hold.
  UnsetFunction* real_unsetenv = next_definition<UnsetFunction>("unsetenv");
  for (const char* name : {"BRELIN_ENVIRONMENT_LOG", "BRELIN_ENVIRONMENT_HOLD_MS"}) real_unsetenv(name);
  pthread_getname_np(pthread_self(), program_thread_name, sizeof program_thread_name);
}

const char* calling_thread() {
  if (::gettid() == ::getpid()) return "main";
  char name[sizeof program_thread_name] = "";
  pthread_getname_np(pthread_self(), name, sizeof name);
  return std::strcmp(name, program_thread_name) == 0 ? "own" : "named";
}

void note(const char* call, const char* name) {
  if (log_file < 0) return;
  std::string line = calling_thread();
  line.append(" ").append(std::to_string(::gettid())).append(" ").append(call);
  if (name != nullptr) line.append(" ").append(*name == '\0' ? "(empty)" : name);
  line.append("\n");
  pthread_mutex_lock(&log_lock);
  (void)!::write(log_file, line.data(), line.size());
  pthread_mutex_unlock(&log_lock);
}

void note_time_zone_read() {
  time_zone_read = true;
  note("get", "TZ");
}

struct StartedThread {
  ThreadFunction* function;
  void* argument;
};

void* run_and_note_end(void* started) {
  const StartedThread thread = *static_cast<StartedThread*>(started);
  delete static_cast<StartedThread*>(started);
  void* result = thread.function(thread.argument);
  note("end", nullptr);
  return result;
}

std::string name_of_assignment(const char* assignment) {
  if (assignment == nullptr) return "(null)";
  const char* equals = std::strchr(assignment, '=');
  return equals == nullptr ? assignment : std::string(assignment, equals);
}

}  // namespace

extern "C" {

char* getenv(const char* name) {
  static GetFunction* const real = next_definition<GetFunction>("getenv");
  note("get", name);
  return real(name);
}

char* secure_getenv(const char* name) {
  static GetFunction* const real = next_definition<GetFunction>("secure_getenv");
  note("get", name);
  return real(name);
}

int setenv(const char* name, const char* value, int overwrite) {
  static SetFunction* const real = next_definition<SetFunction>("setenv");
  if (hold_milliseconds > 0 && name != nullptr && std::strcmp(name, "G_FILENAME_ENCODING") == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(hold_milliseconds));
  }
  note("set", name);
  return real(name, value, overwrite);
}

int unsetenv(const char* name) {
  static UnsetFunction* const real = next_definition<UnsetFunction>("unsetenv");
  note("unset", name);
  return real(name);
}

int putenv(char* assignment) {
  static PutFunction* const real = next_definition<PutFunction>("putenv");
  note("put", name_of_assignment(assignment).c_str());
  return real(assignment);
}

int clearenv() {
  static ClearFunction* const real = next_definition<ClearFunction>("clearenv");
  note("clear", nullptr);
  return real();
}

time_t mktime(tm* time) {
  static MakeTimeFunction* const real = next_definition<MakeTimeFunction>("mktime");
  note_time_zone_read();
  return real(time);
}

tm* localtime(const time_t* time) {
  static LocalTimeFunction* const real = next_definition<LocalTimeFunction>("localtime");
  note_time_zone_read();
  return real(time);
}

tm* localtime_r(const time_t* time, tm* into) {
  static LocalTimeIntoFunction* const real = next_definition<LocalTimeIntoFunction>("localtime_r");
  if (!time_zone_read) note_time_zone_read();
  return real(time, into);
}

void tzset() {
  static TimeZoneFunction* const real = next_definition<TimeZoneFunction>("tzset");
  note_time_zone_read();
  real();
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, ThreadFunction* function,
                   void* argument) {
  static CreateThreadFunction* const real = next_definition<CreateThreadFunction>("pthread_create");
  auto* started = new StartedThread{function, argument};
  const int created = real(thread, attributes, run_and_note_end, started);
  if (created != 0) delete started;
  return created;
}

}  // extern "C"
