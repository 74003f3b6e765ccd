// Line-by-line reading of the installation's small 8-bit text files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace discovery {

// The first lines of a text file, each without its line end (CR LF, or a bare LF).
class TextFileLines {
  public:
    // Reads at most `maxLines` lines of the file at `path`. Throws ConfigReadError when the file
    // cannot be opened or read (a folder of that name included).
    static TextFileLines read(const std::string& path, std::size_t maxLines);

    // Line `number`, counted from 1; a line beyond the end of the file reads as empty text.
    std::string line(std::size_t number) const;
    // How many lines the file held, up to the number asked for.
    std::size_t count() const { return lines_.size(); }

    // A single line longer than this is cut here; nothing in these files comes near it, and the
    // cap keeps a stray binary file from filling memory.
    static constexpr std::size_t maxLineLength = std::size_t{1} << 20;

  private:
    std::vector<std::string> lines_;
};

} // namespace discovery
