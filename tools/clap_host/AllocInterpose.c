/* Counts heap allocations made while the calling thread is inside a plug-in's process.
 * Plain builds replace the allocator entry points of the process (the executable's
 * definitions win over libc's, also for a plug-in opened RTLD_LOCAL) and forward to
 * glibc. Sanitizer runtimes own malloc themselves, so there we ask them for hooks. */
#include "tools/clap_host/AllocInterpose.h"

#include <errno.h>
#include <stddef.h>

static _Thread_local int tInProcess;
static unsigned long long gCount;

static void CountAllocation(void)
{
  if (tInProcess) __atomic_fetch_add(&gCount, 1, __ATOMIC_RELAXED);
}

void ZenAllocSetInProcess(int inProcess) { tInProcess = inProcess; }

unsigned long long ZenAllocCount(void) { return __atomic_load_n(&gCount, __ATOMIC_RELAXED); }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*)) __attribute__((weak));

static void MallocHook(const volatile void* ptr, size_t size)
{
  (void)ptr;
  (void)size;
  CountAllocation();
}

/* The runtime refuses a null hook, so frees get one that does nothing. */
static void FreeHook(const volatile void* ptr) { (void)ptr; }

int ZenAllocInstall(void)
{
  static int installed;
  if (!installed && __sanitizer_install_malloc_and_free_hooks)
    installed = __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook) != 0;
  return installed;
}

#else

#define ZEN_EXPORT __attribute__((visibility("default")))

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* ptr, size_t size);
void __libc_free(void* ptr);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);

int ZenAllocInstall(void) { return 1; }

ZEN_EXPORT void* malloc(size_t size)
{
  CountAllocation();
  return __libc_malloc(size);
}

ZEN_EXPORT void* calloc(size_t count, size_t size)
{
  CountAllocation();
  return __libc_calloc(count, size);
}

ZEN_EXPORT void* realloc(void* ptr, size_t size)
{
  CountAllocation();
  return __libc_realloc(ptr, size);
}

ZEN_EXPORT void free(void* ptr) { __libc_free(ptr); }

ZEN_EXPORT void* memalign(size_t alignment, size_t size)
{
  CountAllocation();
  return __libc_memalign(alignment, size);
}

ZEN_EXPORT void* aligned_alloc(size_t alignment, size_t size)
{
  CountAllocation();
  return __libc_memalign(alignment, size);
}

ZEN_EXPORT int posix_memalign(void** out, size_t alignment, size_t size)
{
  CountAllocation();
  if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof(void*) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

ZEN_EXPORT void* valloc(size_t size)
{
  CountAllocation();
  return __libc_valloc(size);
}

ZEN_EXPORT void* pvalloc(size_t size)
{
  CountAllocation();
  return __libc_pvalloc(size);
}

#endif
