/*
 * Pelorin AR: the C interface a host app's glue uses to embed the module.
 *
 *   pelorin_settings s = {0};
 *   s.platform = "android";
 *   pelorin_module* m = pelorin_create(&s);
 *   pelorin_set_host(m, &callbacks);       // receives every outgoing "UnityCallNative"
 *   pelorin_send_message(m, "SendEnToUnity", "{\"value\":\"pro\",\"apiUrl\":\"https://...\"}");
 *   pelorin_tick(m, 1.0 / 60);             // or pelorin_run(m, keep_running, user)
 *   pelorin_destroy(m);
 *
 * Threads: pelorin_send_message may be called from any thread (the message is queued onto
 * the module's main loop). Every other function, and every callback, runs on the thread that
 * drives the frames. Only one module may exist at a time in a process.
 * Texts are UTF-8 and NUL-terminated; the module copies what it keeps.
 */
#ifndef PELORIN_PELORIN_H
#define PELORIN_PELORIN_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PELORIN_API __attribute__((visibility("default")))
#else
#define PELORIN_API
#endif

typedef struct pelorin_module pelorin_module;

/* Creation settings; a zeroed record gives the defaults. */
typedef struct pelorin_settings {
  /* "android", "iphone", "osx", "windows", "linux" or "desktop" (the default). */
  const char* platform;
  /* Non-zero: desktop test mode, nothing is exchanged with the host. */
  int desktop_test_mode;
  /* A request envelope (JSON) whose "header" is used in desktop test mode; may be NULL. */
  const char* test_data;
  /* JSON settings file (web page hosts, debug server address); NULL: built-in defaults. */
  const char* settings_file;
  /* Folders; NULL: under $XDG_DATA_HOME (or ~/.local/share) + "/pelorin/". */
  const char* data_path;
  const char* persistent_data_path;
  const char* streaming_assets_path;
  /* The module's log lines are appended to this file; NULL: standard error. */
  const char* log_file;
} pelorin_settings;

/* The host's side. Any callback may be NULL. The texts are valid only during the call. */
typedef struct pelorin_host_callbacks {
  void* user;
  /* "UnityCallNative"(kind, payload) on the host's current activity. */
  void (*native_call)(void* user, const char* kind, const char* payload);
  /* A short toast. */
  void (*toast)(void* user, const char* message);
  /* A static method of a named host Java class; args is a JSON array of strings. */
  void (*java_call)(void* user, const char* class_name, const char* method, const char* args_json);
  /* The same for a method answering a boolean: non-zero for true. NULL: such calls go through
   * java_call and count as false. */
  int (*java_call_boolean)(void* user, const char* class_name, const char* method, const char* args_json);
} pelorin_host_callbacks;

/* Creates the module; NULL when one exists already or a setting is invalid (logged). */
PELORIN_API pelorin_module* pelorin_create(const pelorin_settings* settings);
/* Ends the module: quit notifications run, every object is released. NULL is allowed. */
PELORIN_API void pelorin_destroy(pelorin_module* module);
/* Sets (or with NULL clears) the host callbacks. The record is copied. */
PELORIN_API void pelorin_set_host(pelorin_module* module, const pelorin_host_callbacks* callbacks);
/* Delivers a host message to a receiver by name: "SendEnToUnity", "SendHeaderToUnity",
 * "SendARDataToUnity", "SendBarHeightToUnity" or "SendDataToWeb". It runs on the main loop at
 * the end of the next frame. Returns 0, or -1 for an unknown receiver or a NULL argument. */
PELORIN_API int pelorin_send_message(pelorin_module* module, const char* receiver, const char* payload);
/* Runs one frame as if `seconds` had passed. */
PELORIN_API void pelorin_tick(pelorin_module* module, double seconds);
/* Runs frames in real time at 60 per second until keep_running(user) returns 0. */
PELORIN_API void pelorin_run(pelorin_module* module, int (*keep_running)(void* user), void* user);

#ifdef __cplusplus
}
#endif

#endif /* PELORIN_PELORIN_H */
