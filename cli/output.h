#pragma once
// What tavimo-cli writes: text a terminal shows as it is, and standard output that remembers
// why a write failed, so that a full disk or a closed pipe is not taken for success.

#include <streambuf>
#include <string>
#include <string_view>

namespace tavimo::cli {

// UTF-8 of `text`, with every code unit that is not printable (C0 and C1 control characters,
// DEL) shown as \xNN, so that a byte from a timetable cannot drive the terminal.
std::string plainText(std::u16string_view text);

// An output buffer that writes to a file descriptor and keeps the errno of the first failed
// write; after a failure it writes nothing more.
class DescriptorBuffer final : public std::streambuf {
  public:
    explicit DescriptorBuffer(int descriptor);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // 0 while every write succeeded.
    int error() const { return error_; }

  protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

  private:
    bool writeAll(const char* data, std::size_t size);

    int descriptor_;
    int error_ = 0;
    char buffer_[64 * 1024];
};

}  // namespace tavimo::cli
