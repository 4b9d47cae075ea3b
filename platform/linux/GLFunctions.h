/*
 * Declares two tables of function pointers, both generated from lists in which an entry gives a
 * return type, a name and an argument list. The lists are expanded here into struct members and
 * again in the loaders into lookups, so adding an entry declares the pointer and also makes the
 * load fail where that function is missing. The order of use is GlxLoadFunctions, then a context
 * created and made current through gGlx, then GLLoadFunctions, and after that drawing calls
 * through gGL.
 */
#pragma once
#include <GL/glx.h>

// GLX and OpenGL entry points, resolved at run time from the system's "libGL.so.1" so the
// plug-in file carries no link-time dependency on a GL vendor library. Only pointer types
// come from the GL headers; nothing here calls the headers' own prototypes.

#define ZEN_GLX_FUNCTIONS(X)                                                                                           \
  X(Bool, glXQueryVersion, (Display * dpy, int* major, int* minor))                                                    \
  X(const char*, glXQueryExtensionsString, (Display * dpy, int screen))                                                \
  X(GLXFBConfig*, glXChooseFBConfig, (Display * dpy, int screen, const int* attribs, int* count))                      \
  X(int, glXGetFBConfigAttrib, (Display * dpy, GLXFBConfig config, int attribute, int* value))                         \
  X(GLXContext, glXCreateNewContext,                                                                                   \
    (Display * dpy, GLXFBConfig config, int renderType, GLXContext share, Bool direct))                                \
  X(void, glXDestroyContext, (Display * dpy, GLXContext ctx))                                                          \
  X(Bool, glXMakeContextCurrent, (Display * dpy, GLXDrawable draw, GLXDrawable read, GLXContext ctx))                  \
  X(GLXContext, glXGetCurrentContext, ())                                                                              \
  X(void, glXSwapBuffers, (Display * dpy, GLXDrawable drawable))

// The OpenGL 3.3 core functions the window layer and the graphics host use: clearing, reading
// back, and presenting a CPU image as one textured quad.
#define ZEN_GL_FUNCTIONS(X)                                                                                            \
  X(const GLubyte*, glGetString, (GLenum name))                                                                        \
  X(GLenum, glGetError, ())                                                                                            \
  X(void, glGetIntegerv, (GLenum name, GLint * data))                                                                  \
  X(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h))                                                        \
  X(void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h))                                                         \
  X(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                                                  \
  X(void, glClear, (GLbitfield mask))                                                                                  \
  X(void, glEnable, (GLenum cap))                                                                                      \
  X(void, glDisable, (GLenum cap))                                                                                     \
  X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor))                                                               \
  X(void, glFlush, ())                                                                                                 \
  X(void, glFinish, ())                                                                                                \
  X(void, glPixelStorei, (GLenum name, GLint value))                                                                   \
  X(void, glReadBuffer, (GLenum mode))                                                                                 \
  X(void, glReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels))            \
  X(void, glActiveTexture, (GLenum texture))                                                                           \
  X(void, glGenTextures, (GLsizei n, GLuint * textures))                                                               \
  X(void, glDeleteTextures, (GLsizei n, const GLuint* textures))                                                       \
  X(void, glBindTexture, (GLenum target, GLuint texture))                                                              \
  X(void, glTexParameteri, (GLenum target, GLenum name, GLint value))                                                  \
  X(void, glTexImage2D,                                                                                                \
    (GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type, \
     const void* pixels))                                                                                              \
  X(void, glTexSubImage2D,                                                                                             \
    (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,                   \
     const void* pixels))                                                                                              \
  X(GLuint, glCreateShader, (GLenum type))                                                                             \
  X(void, glShaderSource, (GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths))          \
  X(void, glCompileShader, (GLuint shader))                                                                            \
  X(void, glGetShaderiv, (GLuint shader, GLenum name, GLint * value))                                                  \
  X(void, glGetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei * length, GLchar * log))                           \
  X(void, glDeleteShader, (GLuint shader))                                                                             \
  X(GLuint, glCreateProgram, ())                                                                                       \
  X(void, glAttachShader, (GLuint program, GLuint shader))                                                             \
  X(void, glBindAttribLocation, (GLuint program, GLuint index, const GLchar* name))                                    \
  X(void, glLinkProgram, (GLuint program))                                                                             \
  X(void, glGetProgramiv, (GLuint program, GLenum name, GLint * value))                                                \
  X(void, glUseProgram, (GLuint program))                                                                              \
  X(void, glDeleteProgram, (GLuint program))                                                                           \
  X(GLint, glGetUniformLocation, (GLuint program, const GLchar* name))                                                 \
  X(void, glUniform1i, (GLint location, GLint value))                                                                  \
  X(void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1))                                                       \
  X(void, glGenVertexArrays, (GLsizei n, GLuint * arrays))                                                             \
  X(void, glDeleteVertexArrays, (GLsizei n, const GLuint* arrays))                                                     \
  X(void, glBindVertexArray, (GLuint array))                                                                           \
  X(void, glGenBuffers, (GLsizei n, GLuint * buffers))                                                                 \
  X(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers))                                                         \
  X(void, glBindBuffer, (GLenum target, GLuint buffer))                                                                \
  X(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))                              \
  X(void, glEnableVertexAttribArray, (GLuint index))                                                                   \
  X(void, glVertexAttribPointer,                                                                                       \
    (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer))                \
  X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count))

// Turns one list entry into a pointer member that starts as null: the entry for glGetError becomes
// GLenum(*glGetError) () = nullptr. The argument list brings its own parentheses, which keep its
// commas inside a single macro argument. The macro ends in a semicolon, so the list lines in the
// structs below need none. Members share their names with the functions in the GL headers, so a
// call has to go through gGlx or gGL to reach the resolved pointer.
#define ZEN_GL_DECLARE_POINTER(ret, name, args) ret(*name) args = nullptr;

// The members from the list are required: GlxLoadFunctions publishes the table only when all of
// them were found. The two extension pointers written out by hand are left out of the list so that
// their absence does not fail the load. They stay null unless the extension string names them, so
// test each for null before calling it. The struct holds plain pointers and owns nothing, which
// lets the loader fill a local one and publish it by a simple assignment.
struct GlxFunctions
{
  ZEN_GLX_FUNCTIONS(ZEN_GL_DECLARE_POINTER)
  // Optional: absent on servers without GLX_ARB_create_context.
  GLXContext (*glXCreateContextAttribsARB)(Display*, GLXFBConfig, GLXContext, Bool, const int*) = nullptr;
  // Optional: absent without GLX_MESA_copy_sub_buffer. Shows part of the back buffer.
  void (*glXCopySubBufferMESA)(Display*, GLXDrawable, int x, int y, int width, int height) = nullptr;
};

// Has no optional members: GLLoadFunctions publishes the table only when the whole list was found,
// so after a successful load no member needs a null test. A function that some drivers lack must
// therefore not simply be added to the list, because its absence would refuse the whole table; it
// would need a separate member, as in GlxFunctions.
struct GLFunctions
{
  ZEN_GL_FUNCTIONS(ZEN_GL_DECLARE_POINTER)
};

// Filled by the loaders below and never cleared; read them only after a successful load.
extern GlxFunctions gGlx;
// One table serves every context and every editor in the plug-in. A repeated load assigns the
// whole struct again and takes no lock of its own, so it must not run while another thread is
// calling through the table. The pointers say nothing about which context is current: a call
// through gGL acts on the context current on the calling thread.
extern GLFunctions gGL;

// Resolves the GLX functions for a display: true when "libGL.so.1" opened, every function
// was found and the server speaks GLX 1.3 or newer. Callers serialise it (platform mutex).
bool GlxLoadFunctions(Display* display, int screen);

// Resolves the OpenGL functions; needs a current context. True when every one was found.
bool GLLoadFunctions();
