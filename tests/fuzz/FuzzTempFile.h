// The fuzz input as a file, for readers that take a path; one file per process, rewritten for
// every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

inline const std::string& fuzzInputFile(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/dau-fuzz-" + std::to_string(getpid()) + ".txt";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}
