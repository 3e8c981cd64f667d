// The sample photo must be what the window's layout promises: a progressive
// colour JPEG of 600 x 402 with three 8-bit components, complete enough to
// decode without a warning.
#include "sample_photo.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

struct JpegFacts {
    bool failed = false;
    bool progressive = false;
    bool arithmetic = false;
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    int components = 0;
    int precision = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    JDIMENSION linesDecoded = 0;
    long warnings = 0;
};

struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf returnPoint;
};

void ReturnOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->returnPoint, 1);
}

void IgnoreMessage(j_common_ptr) {}

// Reads the header and then every line. Only plain data lives across the
// setjmp; the facts are written through a pointer.
void ReadJpeg(const std::vector<unsigned char>& data, JpegFacts* facts)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = ReturnOnError;
    errors.manager.output_message = IgnoreMessage;
    if (setjmp(errors.returnPoint)) {
        facts->failed = true;
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    facts->progressive = info.progressive_mode != 0;
    facts->arithmetic = info.arith_code != 0;
    facts->width = info.image_width;
    facts->height = info.image_height;
    facts->components = info.num_components;
    facts->precision = info.data_precision;
    facts->colorSpace = info.jpeg_color_space;

    jpeg_start_decompress(&info);
    // libjpeg's own pool holds the line, so a longjmp leaks nothing.
    JSAMPARRAY line = (*info.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
        info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        facts->linesDecoded += jpeg_read_scanlines(&info, line, 1);
    jpeg_finish_decompress(&info);
    facts->warnings = errors.manager.num_warnings;
    jpeg_destroy_decompress(&info);
}

TEST(SamplePhoto, IsAProgressiveColourJpegOf600By402)
{
    const QByteArray jpeg = SamplePhotoJpeg();
    ASSERT_FALSE(jpeg.isEmpty()) << "the resource was not found";
    const std::vector<unsigned char> data(jpeg.begin(), jpeg.end());

    JpegFacts facts;
    ReadJpeg(data, &facts);
    ASSERT_FALSE(facts.failed);
    EXPECT_TRUE(facts.progressive);
    EXPECT_FALSE(facts.arithmetic);  // progressive with Huffman codes: SOF2
    EXPECT_EQ(facts.width, 600u);
    EXPECT_EQ(facts.height, 402u);
    EXPECT_EQ(facts.components, 3);
    EXPECT_EQ(facts.precision, 8);
    EXPECT_EQ(facts.colorSpace, JCS_YCbCr);
    EXPECT_EQ(facts.linesDecoded, 402u);
    EXPECT_EQ(facts.warnings, 0);
}

}  // namespace
