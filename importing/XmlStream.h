// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <libxml/tree.h>

// An XML document read as a stream (libxml2's text reader), so that the
// memory it takes does not grow with the document: a node at a time, and a
// subtree expanded only where one is asked for, freed when the reader moves
// past it. The parser keeps the library's own limits (no XML_PARSE_HUGE: on
// the expansion of entities, the depth of elements, the length of a text),
// and loads nothing from the network.
//
// libxml2 is loaded when a document is first read: linked, it and what it
// pulls in (ICU) would slow the start of every command.

// Where the bytes come from: fills buffer with up to size bytes and returns
// how many, 0 at the end, or -1 with the refusal (in the program's language)
// that stops the reading, such as a bound on the size met.
using XmlInput = std::function<int(char* buffer, int size, std::string& refusal)>;

// An input from memory.
XmlInput XmlFromMemory(const char* bytes, std::size_t size);
// At most `most` bytes from input: past them, the refusal `tooLong`.
XmlInput XmlBounded(XmlInput input, std::size_t most, const std::string& tooLong);

class XmlStream {
  public:
    // url names the document in the library's messages. Throws ImportRefused
    // when libxml2 cannot be loaded.
    XmlStream(XmlInput input, const char* url);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // To the next node (Read) or past the current node's subtree to what
    // follows it (Next): true when there is one, false at the end or on an
    // error (Failed).
    bool Read();
    bool Next();
    bool Failed() const { return failed_; }
    // Why the document could not be read: the input's refusal, a limit of the
    // library met (named), or else `otherwise`.
    std::string Refusal(const std::string& otherwise) const;
    // Reads on to the end: false when the rest is not well-formed.
    bool ReadToEnd();

    bool AtElement() const; // the start of an element
    bool AtEnd() const;     // the end of one
    int Depth() const;      // the root is at 0
    bool Named(const char* name) const;
    bool Empty() const; // <part/>
    std::string Attribute(const char* name);
    // The current element with all it holds, valid until the next Read or Next;
    // null on an error.
    const xmlNode* Expand();

    struct Input;

  private:
    bool Step(int result);
    Input* input_;
    void* reader_ = nullptr;
    bool failed_ = false;
    std::string limitMet_; // the library's message for a limit met
    friend struct XmlStreamErrors;
};

// Element trees as Expand gives them.
bool NamedNode(const xmlNode* node, const char* name);
const xmlNode* ChildNamed(const xmlNode* node, const char* name);
// An element's text: its text and character-data children, joined, trimmed.
std::string TextOf(const xmlNode* node);
std::string AttributeOf(const xmlNode* node, const char* name);
