#pragma once
// libheif, loaded when the first HEIF photo needs it: with its codecs it
// costs every start several milliseconds, and most photos are JPEGs.
#include <libheif/heif.h>

#define KVADREL_HEIF_FUNCTIONS(F)                                                                                   \
    F(context_alloc)                                                                                                \
    F(context_free)                                                                                                 \
    F(context_set_maximum_image_size_limit)                                                                         \
    F(context_read_from_memory_without_copy)                                                                        \
    F(context_get_primary_image_handle)                                                                             \
    F(context_get_primary_image_ID)                                                                                 \
    F(image_handle_release)                                                                                         \
    F(image_handle_get_width)                                                                                       \
    F(image_handle_get_height)                                                                                      \
    F(image_handle_get_luma_bits_per_pixel)                                                                         \
    F(image_handle_get_raw_color_profile_size)                                                                      \
    F(image_handle_get_raw_color_profile)                                                                           \
    F(image_handle_get_number_of_thumbnails)                                                                        \
    F(image_handle_get_list_of_thumbnail_IDs)                                                                       \
    F(image_handle_get_thumbnail)                                                                                   \
    F(decoding_options_alloc)                                                                                       \
    F(decoding_options_free)                                                                                        \
    F(decode_image)                                                                                                 \
    F(image_release)                                                                                                \
    F(image_get_width)                                                                                              \
    F(image_get_height)                                                                                             \
    F(image_get_plane_readonly)

// The functions of libheif the program calls, named without their prefix.
struct THeifLibrary {
#define KVADREL_HEIF_POINTER(name) decltype(&heif_##name) name = nullptr;
    KVADREL_HEIF_FUNCTIONS(KVADREL_HEIF_POINTER)
#undef KVADREL_HEIF_POINTER
};

// libheif, loaded at the first call and kept to the program's end; nullptr
// when the system has none that gives every function above.
const THeifLibrary* HeifLibrary();
