// An error in a resource script: where it is and what is wrong.
#pragma once
#include <stdexcept>
#include <string>

class TRcError : public std::runtime_error {
public:
    TRcError(std::string file, int line, const std::string& message)
        : std::runtime_error(message), file_(std::move(file)), line_(line) {}
    const std::string& File() const { return file_; }
    int Line() const { return line_; }
    // "file:line: message", the form editors jump to.
    std::string Describe() const { return file_ + ":" + std::to_string(line_) + ": " + what(); }

private:
    std::string file_;
    int line_;
};
