// Mappings from the layer's enumerations to OpenGL enums.
#include "detail/GlEnums.h"

namespace gfx::detail {

// Gives the internal format, pixel format and component type that glTexImage2D takes together.
// kDefault has to be resolved to a real format beforehand; it and kNone give an empty result,
// which ImageDescProblem recognises by its zero internal format.
GlPixelFormat ToGl(PixelFormat format) {
  switch (format) {
    case PixelFormat::kRgba8:
      return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case PixelFormat::kDepth:
      return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
    case PixelFormat::kDepthStencil:
      // Depth and stencil share one 32-bit value, so they are attached together and
      // BindAttachments picks the combined attachment point for this format.
      return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    case PixelFormat::kDefault:
    case PixelFormat::kNone:
      break;
  }
  return {};
}

bool IsDepthFormat(PixelFormat format) {
  return format == PixelFormat::kDepth || format == PixelFormat::kDepthStencil;
}

GLenum ToGl(CompareFunc func) {
  switch (func) {
    case CompareFunc::kNever:
      return GL_NEVER;
    case CompareFunc::kLess:
      return GL_LESS;
    case CompareFunc::kEqual:
      return GL_EQUAL;
    case CompareFunc::kLessEqual:
      return GL_LEQUAL;
    case CompareFunc::kGreater:
      return GL_GREATER;
    case CompareFunc::kNotEqual:
      return GL_NOTEQUAL;
    case CompareFunc::kGreaterEqual:
      return GL_GEQUAL;
    case CompareFunc::kAlways:
      return GL_ALWAYS;
  }
  // Reached only by a value outside the enumeration; the test then passes everything.
  return GL_ALWAYS;
}

GLenum ToGl(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::kZero:
      return GL_ZERO;
    case BlendFactor::kOne:
      return GL_ONE;
    case BlendFactor::kSrcColor:
      return GL_SRC_COLOR;
    case BlendFactor::kOneMinusSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::kSrcAlpha:
      return GL_SRC_ALPHA;
    case BlendFactor::kOneMinusSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::kDstColor:
      return GL_DST_COLOR;
    case BlendFactor::kOneMinusDstColor:
      return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::kDstAlpha:
      return GL_DST_ALPHA;
    case BlendFactor::kOneMinusDstAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
  }
  // A value outside the enumeration leaves the colour unscaled.
  return GL_ONE;
}

GLenum ToGl(PrimitiveType primitive) {
  // Anything other than kLines is drawn as triangles.
  return primitive == PrimitiveType::kLines ? GL_LINES : GL_TRIANGLES;
}

GLenum ToGl(Wrap wrap) {
  switch (wrap) {
    case Wrap::kRepeat:
      return GL_REPEAT;
    case Wrap::kClampToEdge:
      return GL_CLAMP_TO_EDGE;
    case Wrap::kMirroredRepeat:
      return GL_MIRRORED_REPEAT;
  }
  return GL_REPEAT;
}

// GL merges two choices into one enum: the first word filters within a level, the last one between
// levels. kLinear with MipmapFilter::kNearest gives GL_LINEAR_MIPMAP_NEAREST, which blends texels
// inside the single closest level. Without mipmaps only the base level is sampled.
GLenum MinFilterToGl(Filter filter, MipmapFilter mipmap) {
  bool linear = filter == Filter::kLinear;
  switch (mipmap) {
    case MipmapFilter::kNone:
      return linear ? GL_LINEAR : GL_NEAREST;
    case MipmapFilter::kNearest:
      return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case MipmapFilter::kLinear:
      return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  return GL_NEAREST;
}

}  // namespace gfx::detail
