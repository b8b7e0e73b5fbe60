{
  "targets": [
    {
      "target_name": "velumor_native",
      "sources": [
        "native/addon.cc",
        "native/codec_binding.cc",
        "native/design_binding.cc",
        "native/napi_helpers.cc",
        "native/stream_binding.cc",
        "<!@(node native/sources.js sources)"
      ],
      "include_dirs": [
        "<!(node native/sources.js root)/include",
        "<!(node native/sources.js root)/src"
      ],
      "defines": ["NAPI_VERSION=8"],
      "cflags": ["-Wpedantic", "-Wconversion", "-Wshadow"],
      # As the CMake Release build: ISO C++17 (so no floating-point
      # contraction; the kernels pick their instruction sets themselves,
      # function by function), exceptions and RTTI on, hidden symbols.
      "cflags_cc!": ["-std=gnu++17", "-fno-exceptions", "-fno-rtti"],
      "cflags_cc": ["-std=c++17", "-fexceptions", "-frtti", "-O3", "-ffp-contract=off",
                    "-fvisibility=hidden", "-fvisibility-inlines-hidden"],
      "xcode_settings": {
        "CLANG_CXX_LANGUAGE_STANDARD": "c++17",
        "GCC_ENABLE_CPP_EXCEPTIONS": "YES",
        "GCC_ENABLE_CPP_RTTI": "YES",
        "OTHER_CPLUSPLUSFLAGS": ["-ffp-contract=off"]
      },
      "msvs_settings": {
        "VCCLCompilerTool": { "ExceptionHandling": 1, "AdditionalOptions": ["/std:c++17"] }
      }
    }
  ]
}
