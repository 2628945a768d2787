// The OpenGL core declarations, linked directly (no loader): Mesa's libOpenGL exports every core entry point.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
