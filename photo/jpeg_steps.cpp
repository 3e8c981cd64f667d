#include "jpeg_steps.h"

#include "jpeg_error_handler.h"

// Neither this function nor a step holds a C++ object with a destructor, so
// libjpeg's longjmp back here skips none.
bool TryJpegStep(jpeg_decompress_struct* info, TJpegStep step, void* context)
{
    if (setjmp(JpegErrorJump(reinterpret_cast<j_common_ptr>(info))))
        return false;
    step(info, context);
    return true;
}
