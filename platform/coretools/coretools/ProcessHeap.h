#pragma once

#include <coretools/coretools_export.h>

namespace korv::ProcessHeap {

/// Sets the C library's heap rules of the program. Called once, first thing
/// in `main`, before any thread starts: the rules are the process's, and the
/// library does not change them safely while other threads allocate.
///
/// - The heaps keep 64 MiB of freed memory at their top for the next
///   allocations (`M_TOP_PAD`), where by default a heap hands what was freed
///   back to the system at once. The software renderer of the 3D view sorts
///   a frame's points into memory of its own, tens of megabytes, freed when
///   the frame is finished: handed back, the next frame took it again, every
///   page faulted in and cleared anew, while the system flushed every
///   processor's view of the memory each time, and frames of a large cloud
///   drew three to five times slower than one draw of all their points.
///   16 MiB let a picture of three million points take four times as long
///   as a bare draw of them (1,249 ms against 278) once another program also
///   read the screen; 64 MiB kept it at 1.2 times. The price: a large flight
///   open and playing peaks at about twice the bytes of its log and cloud.
/// - Blocks up to 32 MiB come from the heaps, larger ones are mapped on
///   their own (`M_MMAP_THRESHOLD`). Setting the rule above also fixes that
///   size, which the library otherwise raises to the largest block freed, at
///   its default of 128 KiB: every picture of a playing video (8 MB at
///   1080p) was then mapped, faulted in and unmapped anew, and a video
///   played at 16-17 pictures a second on a quiet machine where it plays at
///   30 (under 1 where it plays at 12-13 at load 16).
///
/// Nothing where the C library is not glibc's.
CORETOOLS_EXPORT void setUp();

/// Hands the heaps' freed memory back to the system (`malloc_trim`): the 3D
/// view's software renderer calls it once a picture it drew in several
/// frames is whole, so that what those frames kept is not kept for good.
CORETOOLS_EXPORT void handBackFreed();

} // namespace korv::ProcessHeap
