/*
 * Opens the system's GL library at run time and fills two global tables of function pointers, one
 * for GLX and one for OpenGL. GlxLoadFunctions comes first: it opens the library, and
 * GLLoadFunctions gives up while the library is not open. Both fill a local table, check it and
 * copy it to the global one as their last step, so a failed load leaves the global table as it
 * was.
 */
#include "platform/linux/GLFunctions.h"

#include <cstring>
#include <dlfcn.h>

GlxFunctions gGlx;
GLFunctions gGL;

namespace
{
using GetProcAddressFn = void (*(*)(const GLubyte*))();

// The library stays loaded for the life of the process: contexts and function pointers
// handed out from it must never dangle.
void* sLibGL = nullptr;
// Set together with sLibGL, so it is usable whenever sLibGL is not null; Resolve relies on that.
GetProcAddressFn sGetProcAddress = nullptr;

bool OpenLibGL()
{
  if (sLibGL) return true;
  // RTLD_LOCAL keeps the library's symbols from serving other modules loaded in the host process.
  void* handle = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  auto getProc = reinterpret_cast<GetProcAddressFn>(dlsym(handle, "glXGetProcAddressARB"));
  if (!getProc) getProc = reinterpret_cast<GetProcAddressFn>(dlsym(handle, "glXGetProcAddress"));
  if (!getProc)
  {
    dlclose(handle);
    return false;
  }
  sLibGL = handle;
  sGetProcAddress = getProc;
  return true;
}

// Exported symbols come first; the GLX lookup covers those the library does not export. A non-null
// answer from that lookup does not prove that the function is supported.
void* Resolve(const char* name)
{
  if (void* symbol = dlsym(sLibGL, name)) return symbol;
  return reinterpret_cast<void*>(sGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

bool HasExtension(const char* list, const char* name)
{
  if (!list) return false;
  const size_t length = std::strlen(name);
  // Only a whole word counts. Looking for "GLX_ARB_create_context" in a list that holds just
  // "GLX_ARB_create_context_profile" finds the text, but the next character is '_', so the search
  // moves on and ends in false.
  for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
  {
    const bool startsWord = at == list || at[-1] == ' ';
    const bool endsWord = at[length] == ' ' || at[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}
} // namespace

bool GlxLoadFunctions(Display* display, int screen)
{
  if (!display || !OpenLibGL()) return false;

  GlxFunctions loaded;
  bool complete = true;
// Expects locals named loaded and complete. A missing function clears complete for good, while the
// remaining entries are still looked up.
#define ZEN_GL_RESOLVE(ret, name, args)                                                                                \
  loaded.name = reinterpret_cast<ret(*) args>(Resolve(#name));                                                         \
  complete = complete && loaded.name != nullptr;
  ZEN_GLX_FUNCTIONS(ZEN_GL_RESOLVE)
  if (!complete) return false;

  int major = 0, minor = 0;
  // Asked only after the completeness check, since it calls through the new table. Version 1.2 is
  // refused; 1.3, 1.4 and 2.0 pass.
  if (!loaded.glXQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 3)) return false;

  // Mesa hands out a stub for any name, so the extension string decides.
  if (HasExtension(loaded.glXQueryExtensionsString(display, screen), "GLX_ARB_create_context"))
    loaded.glXCreateContextAttribsARB =
      reinterpret_cast<decltype(loaded.glXCreateContextAttribsARB)>(Resolve("glXCreateContextAttribsARB"));
  if (HasExtension(loaded.glXQueryExtensionsString(display, screen), "GLX_MESA_copy_sub_buffer"))
    loaded.glXCopySubBufferMESA =
      reinterpret_cast<decltype(loaded.glXCopySubBufferMESA)>(Resolve("glXCopySubBufferMESA"));

  gGlx = loaded;
  return true;
}

bool GLLoadFunctions()
{
  if (!sLibGL) return false;

  // Resolving names does not need a context, but glGetString returns null without a current one,
  // so the test after the list also catches a call made too early.
  GLFunctions loaded;
  bool complete = true;
  ZEN_GL_FUNCTIONS(ZEN_GL_RESOLVE)
#undef ZEN_GL_RESOLVE
  if (!complete || !loaded.glGetString(GL_VERSION)) return false;

  gGL = loaded;
  return true;
}
