#pragma once
// libjpeg's error handling for our reader and writer: an error hands control
// back to the caller (setjmp/longjmp) instead of ending the process, and
// warnings are dropped, since damaged data still gives a picture.
//
// Rule for every caller: the function that calls setjmp on `jump` holds no
// C++ object with a destructor, and calls only libjpeg between setjmp and
// the return, so that longjmp never skips a destructor.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct TJpegErrorHandler {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

namespace jpeg_error_detail {

[[noreturn]] inline void ErrorExit(j_common_ptr info)
{
    // The code stays in info->err->msg_code for the caller to report.
    std::longjmp(reinterpret_cast<TJpegErrorHandler*>(info->err)->jump, 1);
}

inline void EmitMessage(j_common_ptr, int) {}
inline void OutputMessage(j_common_ptr) {}

} // namespace jpeg_error_detail

// Sets up `handler` and returns the manager to store in the libjpeg object's err.
inline jpeg_error_mgr* InitJpegErrorHandler(TJpegErrorHandler& handler)
{
    jpeg_error_mgr* manager = jpeg_std_error(&handler.manager);
    manager->error_exit = jpeg_error_detail::ErrorExit;
    manager->emit_message = jpeg_error_detail::EmitMessage;
    manager->output_message = jpeg_error_detail::OutputMessage;
    return manager;
}

inline std::jmp_buf& JpegErrorJump(j_common_ptr info)
{
    return reinterpret_cast<TJpegErrorHandler*>(info->err)->jump;
}
