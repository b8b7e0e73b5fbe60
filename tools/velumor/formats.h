#ifndef VELUMOR_TOOL_FORMATS_H
#define VELUMOR_TOOL_FORMATS_H

#include <optional>
#include <string>

#include "encoding.h"

namespace velumor_tool {

// The libsndfile format to write: the one `type` names (--type: wav, au,
// raw, flac ..., or ul, al, sln), else the one the path's extension names,
// in `encoding` (default 16-bit PCM; Vorbis for ogg). raw is little-endian;
// ul and al are headerless mu-law and A-law, sln headerless 16-bit PCM, and
// take no other encoding. Throws UsageError naming --type, --encoding or the
// path.
int ChooseOutputFormat(const std::string& path, const std::optional<std::string>& type,
                       const std::optional<Encoding>& encoding);

// The encoding a headerless file's name gives (.ul, .al, .sln), if any.
std::optional<Encoding> EncodingOfName(const std::string& path);

}  // namespace velumor_tool

#endif
