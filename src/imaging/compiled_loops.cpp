// libvips runs its hottest uchar loops (resampling, convolution) as code compiled at run time by
// liborc. liborc 0.4.33 hands out code memory under its global lock but gives it back without
// it, so one conversion freeing an operation's code while another compiles corrupts liborc's
// list of code chunks and the process crashes now and then.
//
// libvips frees that code in one place, vips_vector_free(), a public function it calls through
// the dynamic linker. The program defines its own vips_vector_free() (the linker exports a
// program's definition of a function a shared library also defines, as with malloc), which
// frees through libvips' own function while holding liborc's lock; compiling already holds it.
// Should libvips not call this definition (a different link), initialize() keeps the compiled
// loops off: libvips then runs its C loops, somewhat slower, with the same results.
#include <dlfcn.h>

#include <vips/vips.h>
// After vips.h: the vector header needs the types it brings.
#include <vips/vector.h>

#include "imaging_p.h"

extern "C" {
void orc_global_mutex_lock(void);  // exported by liborc, declared only in its internal headers
void orc_global_mutex_unlock(void);
}

namespace {

using VectorFree = void (*)(VipsVector*);

VectorFree libvipsVectorFree() {
  static const VectorFree free = reinterpret_cast<VectorFree>(dlsym(RTLD_NEXT, "vips_vector_free"));
  return free;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void vips_vector_free(VipsVector* vector) {
  const VectorFree free = libvipsVectorFree();
  if (!free) return;  // not reached: initialize() keeps the compiled loops off then
  orc_global_mutex_lock();
  free(vector);
  orc_global_mutex_unlock();
}

namespace talvenor::imaging::detail {

bool compiledLoopFreesGuarded() {
  return libvipsVectorFree() != nullptr &&
         dlsym(RTLD_DEFAULT, "vips_vector_free") == reinterpret_cast<void*>(&vips_vector_free);
}

}  // namespace talvenor::imaging::detail
