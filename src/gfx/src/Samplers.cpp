// Samplers, ordinary and comparing.
#include "detail/DeviceState.h"
#include "detail/GlEnums.h"

namespace gfx {

// Builds a GL sampler object from a description and keeps its name in the device's pool, whose id
// becomes the handle. A compare function of kNever stands for an ordinary sampler; other values
// make a comparing one, and the record notes which. The pool does not release GL objects, so the
// code here deletes the sampler itself, both when the pool is full and on destruction.
Sampler MakeSampler(const SamplerDesc& desc) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr) return {};
  detail::SamplerRecord record{.state = ResourceState::kValid, .comparison = desc.compare != CompareFunc::kNever};
  glGenSamplers(1, &record.name);
  glSamplerParameteri(record.name, GL_TEXTURE_MIN_FILTER,
                      static_cast<GLint>(detail::MinFilterToGl(desc.min_filter, desc.mipmap_filter)));
  glSamplerParameteri(record.name, GL_TEXTURE_MAG_FILTER, desc.mag_filter == Filter::kLinear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(record.name, GL_TEXTURE_WRAP_S, static_cast<GLint>(detail::ToGl(desc.wrap_u)));
  glSamplerParameteri(record.name, GL_TEXTURE_WRAP_T, static_cast<GLint>(detail::ToGl(desc.wrap_v)));
  // Without the extension, or at 1 or less, the sampler keeps GL's default of 1.
  if (device->has_anisotropy && desc.max_anisotropy > 1) {
    glSamplerParameterf(record.name, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(desc.max_anisotropy));
  }
  if (desc.compare != CompareFunc::kNever) {
    glSamplerParameteri(record.name, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(record.name, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(detail::ToGl(desc.compare)));
  }
  uint32_t id = device->samplers.Add(record);
  if (id == 0) glDeleteSamplers(1, &record.name);
  return {id};
}

ResourceState QueryState(Sampler sampler) {
  detail::DeviceState* device = detail::Device();
  const detail::SamplerRecord* record = device != nullptr ? device->samplers.Find(sampler.id) : nullptr;
  return record != nullptr ? record->state : ResourceState::kInvalid;
}

void Destroy(Sampler sampler) {
  detail::DeviceState* device = detail::Device();
  detail::SamplerRecord* record = device != nullptr ? device->samplers.Find(sampler.id) : nullptr;
  if (record == nullptr) return;
  // The name has to be used before Remove, which resets the record.
  glDeleteSamplers(1, &record->name);
  device->samplers.Remove(sampler.id);
}

}  // namespace gfx
