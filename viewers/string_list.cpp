/*
 * Holds a file's lines as nodes that the list owns from Append until Flush deletes them or Take
 * hands them to another list. GetAt remembers the last node it reached, so reading lines in
 * sequence costs one step a line. Flush leaves the pointers dangling, so a list that lives on has
 * to be Reset before it is used again.
 */
#include "viewers/string_list.h"

#include <cerrno>
#include <cstring>

#include "platform/sys/host_files.h"
#include "viewers/text_file_io.h"

TStringNode::TStringNode(const std::string& text) {
    if (text.empty())
        return;
    // The extra byte takes the terminator, as Text hands the buffer out as a C string.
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
        // Next is read before the delete, since the node is gone afterwards.
        TStringNode* next = n->Next;
        delete n;
        n = next;
    }
}

void TStringList::Take(TStringList& other) {
    // Taking from itself would delete the nodes and then keep pointers to them.
    if (&other == this)
        return;
    Flush();
    first_ = other.first_;
    last_ = other.last_;
    count_ = other.count_;
    cachedIndex_ = kNoCache;
    cached_ = nullptr;
    // The nodes now belong to this list; without the Reset the other's destructor would delete
    // them a second time.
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
    // The cached node needs no change here: appending at the end shifts no earlier index.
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
    std::string text;
    if (!hostfs::ReadWholeFile(path, text))
        return errno ? errno : EIO;
    size = int64_t(text.size());
    list.Flush();
    list.Reset();
    for (const std::string& line : SplitViewerLines(text))
        list.Append(new TStringNode(line));
    return 0;
}
