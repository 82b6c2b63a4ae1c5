// A small zip archive writer: deflated (raw deflate) or stored members and
// the central directory, written in one go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipMember {
    std::string name;             // "/"-separated; a name ending in "/" is a directory
    std::vector<uint8_t> data;
};

// Builds the archive bytes. Members are deflated when that makes them
// smaller, else stored. Gives false when zlib fails.
bool BuildZip(const std::vector<ZipMember>& members, std::vector<uint8_t>* out);
