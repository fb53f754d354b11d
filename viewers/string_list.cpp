#include "viewers/string_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sys/file_stream.h"

TStringNode::TStringNode(const std::string& text) {
    if (text.empty())
        return;
    text_ = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(text_.get(), text.c_str(), text.size() + 1);
}

void TStringList::Reset() {
    first_ = last_ = cached_ = nullptr;
    count_ = 0;
    cachedIndex_ = kNoCache;
}

void TStringList::Flush() {
    for (TStringNode* n = first_; n;) {
        TStringNode* next = n->Next;
        delete n;
        n = next;
    }
}

void TStringList::Take(TStringList& other) {
    if (&other == this)
        return;
    Flush();
    first_ = other.first_;
    last_ = other.last_;
    count_ = other.count_;
    cachedIndex_ = kNoCache;
    cached_ = nullptr;
    other.Reset();
}

TStringNode* TStringList::Append(TStringNode* node) {
    if (!node)
        return nullptr;
    node->Next = nullptr;
    node->Prev = last_;
    if (last_)
        last_->Next = node;
    else
        first_ = node;
    last_ = node;
    ++count_;
    return node;
}

TStringNode* TStringList::GetAt(int64_t n) {
    if (n < 1 || n > count_)
        return nullptr;
    TStringNode* found = nullptr;
    if (n == 1)
        found = first_;
    else if (n == count_)
        found = last_;
    else if (cached_ && n == cachedIndex_)
        found = cached_;
    else if (cached_ && n == cachedIndex_ + 1)
        found = cached_->Next;
    else if (cached_ && n == cachedIndex_ - 1)
        found = cached_->Prev;
    else {
        const int64_t fromFirst = n - 1, fromLast = count_ - n;
        const int64_t fromCache =
            cached_ ? (n > cachedIndex_ ? n - cachedIndex_ : cachedIndex_ - n) : INT64_MAX;
        if (fromFirst < fromLast && fromFirst < fromCache) {
            found = first_;
            for (int64_t i = 1; i < n; ++i)
                found = found->Next;
        } else if (fromLast < fromCache) {
            found = last_;
            for (int64_t i = count_; i > n; --i)
                found = found->Prev;
        } else {
            found = cached_;
            for (int64_t i = cachedIndex_; i < n; ++i)
                found = found->Next;
            for (int64_t i = cachedIndex_; i > n; --i)
                found = found->Prev;
        }
    }
    if (found) {
        cachedIndex_ = n;
        cached_ = found;
    }
    return found;
}

int ReadTextFileLines(const std::string& path, TStringList& list, int64_t& size) {
    constexpr size_t kMaxLine = 1024;
    std::FILE* f = hostfs::OpenStream(path, "rb");
    if (!f)
        return errno ? errno : ENOENT;
    std::fseek(f, 0, SEEK_END);
    size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    char buffer[8192];
    std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
    list.Flush();
    list.Reset();
    int result = 0;
    errno = 0;
    std::string line;
    for (;;) {
        // One piece: up to a line feed, or 1024 characters.
        line.clear();
        int c = 0;
        while (line.size() < kMaxLine && (c = std::getc(f)) != EOF) {
            line.push_back(char(c));
            if (c == '\n')
                break;
        }
        if (line.empty())
            break;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        list.Append(new TStringNode(line));
    }
    if (std::ferror(f))
        result = errno ? errno : EIO;
    std::fclose(f);
    list.Append(new TStringNode(std::string()));
    return result;
}
