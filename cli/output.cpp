/*
 * Escapes text for a terminal and buffers output on its way to a descriptor. Characters gather in
 * the buffer until it is full, flushed or destroyed; sync() then passes them to writeAll(), whose
 * first error stays in error_ and stops later writes.
 */
#include "cli/output.h"

#include <unistd.h>

#include <cerrno>

#include "common/text.h"

namespace tavimo::cli {

std::string plainText(std::u16string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t run = 0;  // start of the printable units not yet converted
    // Runs one step past the end, so that the last printable run is converted by the same code as
    // those before a control character.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const char16_t ch = end ? u' ' : text[i];
        const bool control = ch < 0x20 || (ch >= 0x7f && ch < 0xa0);
        if (!end && !control)
            continue;
        out += toUtf8(text.substr(run, i - run));
        if (!end) {
            out += "\\x";
            out.push_back(kHex[(ch >> 4) & 15]);
            out.push_back(kHex[ch & 15]);
        }
        run = i + 1;
    }
    return out;
}

DescriptorBuffer::DescriptorBuffer(int descriptor) : descriptor_(descriptor) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

DescriptorBuffer::~DescriptorBuffer() {
    // An error met here can no longer be read through error(), so a caller who needs it flushes
    // first.
    sync();
}

bool DescriptorBuffer::writeAll(const char* data, std::size_t size) {
    while (size > 0 && error_ == 0) {
        const ssize_t wrote = ::write(descriptor_, data, size);
        if (wrote < 0) {
            // An interrupted write is tried again with the same bytes; any other error ends the
            // loop through error_.
            if (errno != EINTR)
                error_ = errno;
            continue;
        }
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return error_ == 0;
}

int DescriptorBuffer::sync() {
    const bool ok = writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // The buffer is emptied even after a failure, so unwritten bytes are dropped, not sent again.
    setp(buffer_, buffer_ + sizeof buffer_);
    return ok ? 0 : -1;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type ch) {
    if (sync() != 0)
        return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize DescriptorBuffer::xsputn(const char* data, std::streamsize size) {
    const std::streamsize room = epptr() - pptr();
    if (size <= room) {
        traits_type::copy(pptr(), data, static_cast<std::size_t>(size));
        pbump(static_cast<int>(size));
        return size;
    }
    // What is buffered goes out first to keep the order; the large piece then skips the buffer.
    if (sync() != 0 || !writeAll(data, static_cast<std::size_t>(size)))
        return 0;
    return size;
}

}  // namespace tavimo::cli
