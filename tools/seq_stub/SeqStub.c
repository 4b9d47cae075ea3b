// A stand-in ALSA sequencer for machines without /dev/snd/seq (containers without sound
// modules), preloaded into a DAW that will not start its engine without one: one client
// with no peers, whose output goes nowhere and whose input never comes. It covers the
// calls Debian's qtractor makes; the sequencer's plain data records stay alsa-lib's own.
#define _GNU_SOURCE
#include <alsa/asoundlib.h>
#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

// Nothing writes to this pipe. Its read end serves as the descriptor to poll, which therefore
// never reports input; -1 means not created yet.
static int gPipe[2] = {-1, -1};
static int gNextPort = 0;
// Only the address matters, as a non-null handle; no function here looks behind it.
static char gHandle;

int snd_seq_open(snd_seq_t** h, const char* n, int s, int m)
{
  (void)n;
  (void)s;
  (void)m;
  // Later opens reuse the first pipe and get the same handle.
  if (gPipe[0] < 0 && pipe(gPipe) != 0) return -errno;
  *h = (snd_seq_t*)&gHandle;
  return 0;
}
int snd_seq_close(snd_seq_t* h)
{
  (void)h;
  // The pipe and the port counter outlive a close, so a reopened sequencer continues with the next
  // port number.
  return 0;
}
int snd_seq_client_id(snd_seq_t* h)
{
  (void)h;
  // Must agree with the client number that snd_seq_get_port_info fills in.
  return 128;
}
int snd_seq_set_client_name(snd_seq_t* h, const char* n)
{
  (void)h;
  (void)n;
  return 0;
}
int snd_seq_alloc_queue(snd_seq_t* h)
{
  (void)h;
  return 0;
}
int snd_seq_free_queue(snd_seq_t* h, int q)
{
  (void)h;
  (void)q;
  return 0;
}
int snd_seq_control_queue(snd_seq_t* h, int q, int t, int v, snd_seq_event_t* e)
{
  (void)h;
  (void)q;
  (void)t;
  (void)v;
  (void)e;
  return 0;
}
int snd_seq_create_simple_port(snd_seq_t* h, const char* n, unsigned c, unsigned t)
{
  (void)h;
  (void)n;
  (void)c;
  (void)t;
  // Numbers run 0, 1, 2 and are not reused after a port is deleted.
  return gNextPort++;
}
int snd_seq_delete_simple_port(snd_seq_t* h, int p)
{
  (void)h;
  (void)p;
  return 0;
}
int snd_seq_drain_output(snd_seq_t* h)
{
  (void)h;
  return 0;
}
int snd_seq_drop_input(snd_seq_t* h)
{
  (void)h;
  return 0;
}
int snd_seq_drop_output(snd_seq_t* h)
{
  (void)h;
  return 0;
}
int snd_seq_event_input(snd_seq_t* h, snd_seq_event_t** e)
{
  (void)h;
  *e = NULL;
  // The answer of a non-blocking sequencer with an empty input queue.
  return -EAGAIN;
}
int snd_seq_event_input_pending(snd_seq_t* h, int f)
{
  (void)h;
  (void)f;
  return 0;
}
int snd_seq_event_output(snd_seq_t* h, snd_seq_event_t* e)
{
  (void)h;
  (void)e;
  // The event is dropped at once, so nothing is ever left for snd_seq_drain_output to send.
  return 0;
}
int snd_seq_event_output_direct(snd_seq_t* h, snd_seq_event_t* e)
{
  (void)h;
  (void)e;
  return 0;
}
int snd_seq_get_any_client_info(snd_seq_t* h, int c, snd_seq_client_info_t* i)
{
  (void)h;
  (void)c;
  (void)i;
  return -ENOENT;
}
int snd_seq_get_any_port_info(snd_seq_t* h, int c, int p, snd_seq_port_info_t* i)
{
  (void)h;
  (void)c;
  (void)p;
  (void)i;
  return -ENOENT;
}
int snd_seq_get_port_info(snd_seq_t* h, int p, snd_seq_port_info_t* i)
{
  (void)h;
  // Any port number is accepted, created or not; only the address is set, and the record's other
  // fields keep what the caller had in them.
  snd_seq_port_info_set_client(i, 128);
  snd_seq_port_info_set_port(i, p);
  return 0;
}
int snd_seq_set_port_info(snd_seq_t* h, int p, snd_seq_port_info_t* i)
{
  (void)h;
  (void)p;
  (void)i;
  return 0;
}
int snd_seq_get_queue_status(snd_seq_t* h, int q, snd_seq_queue_status_t* s)
{
  (void)h;
  (void)q;
  // The record is opaque, so its size has to be asked from alsa-lib.
  memset(s, 0, snd_seq_queue_status_sizeof());
  return 0;
}
int snd_seq_get_queue_tempo(snd_seq_t* h, int q, snd_seq_queue_tempo_t* t)
{
  (void)h;
  (void)q;
  memset(t, 0, snd_seq_queue_tempo_sizeof());
  // 500000 microseconds per quarter note is 120 BPM; at 96 ticks per quarter a tick lasts about
  // 5.2 ms. Skew equal to its base means normal speed. A tempo set by the caller is not stored, so
  // these values come back every time.
  snd_seq_queue_tempo_set_tempo(t, 500000);
  snd_seq_queue_tempo_set_ppq(t, 96);
  snd_seq_queue_tempo_set_skew(t, 0x10000);
  snd_seq_queue_tempo_set_skew_base(t, 0x10000);
  return 0;
}
int snd_seq_set_queue_tempo(snd_seq_t* h, int q, snd_seq_queue_tempo_t* t)
{
  (void)h;
  (void)q;
  (void)t;
  return 0;
}
int snd_seq_set_queue_timer(snd_seq_t* h, int q, snd_seq_queue_timer_t* t)
{
  (void)h;
  (void)q;
  (void)t;
  return 0;
}
int snd_seq_poll_descriptors_count(snd_seq_t* h, short e)
{
  (void)h;
  (void)e;
  return 1;
}
int snd_seq_poll_descriptors(snd_seq_t* h, struct pollfd* p, unsigned int n, short e)
{
  (void)h;
  // With no room in the caller's array nothing is written, and 0 descriptors are reported.
  if (n < 1) return 0;
  p[0].fd = gPipe[0];
  p[0].events = e;
  p[0].revents = 0;
  return 1;
}
int snd_seq_query_next_client(snd_seq_t* h, snd_seq_client_info_t* i)
{
  (void)h;
  (void)i;
  // Ends a caller's enumeration loop at its first step, so not even client 128 is listed.
  return -ENOENT;
}
int snd_seq_query_next_port(snd_seq_t* h, snd_seq_port_info_t* i)
{
  (void)h;
  (void)i;
  return -ENOENT;
}
int snd_seq_query_port_subscribers(snd_seq_t* h, snd_seq_query_subscribe_t* s)
{
  (void)h;
  (void)s;
  return -ENOENT;
}
int snd_seq_remove_events(snd_seq_t* h, snd_seq_remove_events_t* r)
{
  (void)h;
  (void)r;
  return 0;
}
int snd_seq_subscribe_port(snd_seq_t* h, snd_seq_port_subscribe_t* s)
{
  (void)h;
  (void)s;
  // Reports success but records nothing; snd_seq_query_port_subscribers still finds no subscriber
  // afterwards.
  return 0;
}
int snd_seq_unsubscribe_port(snd_seq_t* h, snd_seq_port_subscribe_t* s)
{
  (void)h;
  (void)s;
  return 0;
}
