// The lines of a whole text file in memory: a doubly linked list whose cursor (the last
// node reached) makes the next, previous and same line one step away.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class TStringNode {
public:
    explicit TStringNode(const std::string& text);
    virtual ~TStringNode() = default;
    TStringNode(const TStringNode&) = delete;
    TStringNode& operator=(const TStringNode&) = delete;
    // The line's text; "" for an empty line.
    const char* Text() const { return text_ ? text_.get() : ""; }

    TStringNode* Next = nullptr;
    TStringNode* Prev = nullptr;

private:
    std::unique_ptr<char[]> text_; // null for an empty line
};

class TStringList {
public:
    TStringList() = default;
    ~TStringList() { Flush(); }
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    // Forgets every node without deleting it.
    void Reset();
    // Deletes every node; the fields stay (follow with Reset).
    void Flush();
    // Links the node after the last one and returns it; a null node appends nothing.
    TStringNode* Append(TStringNode* node);
    // The node at a 1-based index, or null; walks from the nearest of the first, the last
    // and the cached node, and caches what it found.
    TStringNode* GetAt(int64_t index);
    // Deletes this list's nodes and takes the other's; the other is left empty.
    void Take(TStringList& other);
    int64_t Count() const { return count_; }
    TStringNode* First() const { return first_; }
    TStringNode* Last() const { return last_; }

private:
    static constexpr int64_t kNoCache = -2;
    TStringNode* first_ = nullptr;
    TStringNode* last_ = nullptr;
    int64_t count_ = 0;
    int64_t cachedIndex_ = kNoCache;
    TStringNode* cached_ = nullptr;
};

// Reads a text file into the list (which it empties first), split as SplitViewerLines
// does; size gets the file's size. 0, or the error number with the list untouched.
int ReadTextFileLines(const std::string& path, TStringList& list, int64_t& size);
