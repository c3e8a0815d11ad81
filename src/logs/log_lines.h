#pragma once
// Splits a text that arrives piece by piece into its lines, so that a log of any
// size is read holding one line at a time. Lines end at a line feed, which is not
// part of the line; the text after the last line feed, if any, is a last line
// without one. A line feed at the very end makes no extra empty line.
#include <functional>
#include <string>
#include <string_view>

namespace qg {

enum class LineEnds {
    lf,    // only a line feed ends a line; a carriage return stays part of it
    crlf,  // as lf, and a carriage return just before the line feed is dropped too
};

class LineSplitter {
  public:
    // Called for each line in order; `terminated` is false only for a last line
    // without a line feed.
    using LineFn = std::function<void(std::string_view line, bool terminated)>;

    LineSplitter(LineEnds ends, LineFn line);

    void feed(std::string_view piece);
    // Hands on the last line, when the text does not end in a line feed.
    void finish();

  private:
    void endLine(std::string_view line);

    LineEnds ends_;
    LineFn line_;
    std::string current_;
};

}  // namespace qg
