/*
 * Holds WorkImage's copy, move and size logic: the pixels live in an Impl behind a unique_ptr, and
 * the loaded flag gates every size query, so an empty image reports 0 by 0 with no bands and no
 * alpha. Copying duplicates Impl and all parameters.
 */
#include "work_image.h"

#include "work_image_p.h"

namespace talvenor::imaging {

WorkImage::WorkImage() : m_impl(std::make_unique<Impl>()) {}
WorkImage::~WorkImage() = default;

// Copies share the (immutable) vips pixels; every operation makes a new vips image, so a copy
// never sees later changes of the original.
WorkImage::WorkImage(const WorkImage& other)
    : m_impl(std::make_unique<Impl>(*other.m_impl)),
      m_read(other.m_read),
      m_write(other.m_write),
      m_background(other.m_background) {}

WorkImage& WorkImage::operator=(const WorkImage& other) {
  if (this != &other) {
    *m_impl = *other.m_impl;
    m_read = other.m_read;
    m_write = other.m_write;
    m_background = other.m_background;
  }
  return *this;
}

WorkImage::WorkImage(WorkImage&& other) noexcept
    : m_impl(std::make_unique<Impl>()),
      m_read(std::move(other.m_read)),
      m_write(std::move(other.m_write)),
      m_background(other.m_background) {
  // The moved-from object receives the freshly made empty Impl, so its impl() stays usable rather
  // than null.
  std::swap(m_impl, other.m_impl);
}

WorkImage& WorkImage::operator=(WorkImage&& other) noexcept {
  if (this != &other) {
    // After the swap, other holds this object's previous pixels until it is destroyed or
    // reassigned.
    std::swap(m_impl, other.m_impl);
    m_read = std::move(other.m_read);
    m_write = std::move(other.m_write);
    m_background = other.m_background;
  }
  return *this;
}

bool WorkImage::isEmpty() const { return !m_impl->loaded; }
int WorkImage::width() const { return m_impl->loaded ? m_impl->image.width() : 0; }
int WorkImage::height() const { return m_impl->loaded ? m_impl->image.height() : 0; }
int WorkImage::bands() const { return m_impl->loaded ? m_impl->image.bands() : 0; }
bool WorkImage::hasAlpha() const { return m_impl->loaded && m_impl->image.has_alpha(); }

void WorkImage::clear() {
  // Assigning an empty VImage drops this object's reference to the pixels; the read and write
  // parameters are untouched.
  m_impl->image = vips::VImage();
  m_impl->loaded = false;
}

}  // namespace talvenor::imaging
