// OpenGL 3.3 core entry points, as the desktop back ends use them. Mesa's libGL exports them all,
// so they are linked directly rather than looked up at run time.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
