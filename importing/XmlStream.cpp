// SPDX-License-Identifier: GPL-3.0-or-later
#include "importing/XmlStream.h"

#include <cstring>
#include <exception>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include "importing/SourceLines.h"
#include "sound/SharedLibrary.h"
#include "texts/Language.h"

namespace {

// Runs libxml2's text reader as a pull parser over bytes that a callback supplies, with the
// library's functions reached through pointers found at run time; decltype only borrows their
// types from the headers, so nothing here links to them. An XmlInput fills the parser's buffer
// through ReadInput, Read and Next pass their results through Step, and the first failure ends the
// reading for good. What went wrong is gathered in the input's refusal and in limitMet_, from
// which Refusal makes the message. The free functions at the end walk the trees that Expand
// returns.
struct Xml {
    decltype(&xmlReaderForIO) readerForIO;
    decltype(&xmlFreeTextReader) freeReader;
    decltype(&xmlTextReaderRead) read;
    decltype(&xmlTextReaderNext) next;
    decltype(&xmlTextReaderNodeType) nodeType;
    decltype(&xmlTextReaderDepth) depth;
    decltype(&xmlTextReaderConstLocalName) localName;
    decltype(&xmlTextReaderIsEmptyElement) isEmpty;
    decltype(&xmlTextReaderExpand) expand;
    decltype(&xmlTextReaderMoveToAttribute) moveToAttribute;
    decltype(&xmlTextReaderMoveToElement) moveToElement;
    decltype(&xmlTextReaderConstValue) value;
    decltype(&xmlTextReaderSetStructuredErrorHandler) setErrorHandler;
};

// A function added to Xml needs its line here as well, or calls would go through a pointer that
// nothing filled in.
void FindXml(SharedLibrary& library, Xml& x) {
    library.Find(x.readerForIO, "xmlReaderForIO");
    library.Find(x.freeReader, "xmlFreeTextReader");
    library.Find(x.read, "xmlTextReaderRead");
    library.Find(x.next, "xmlTextReaderNext");
    library.Find(x.nodeType, "xmlTextReaderNodeType");
    library.Find(x.depth, "xmlTextReaderDepth");
    library.Find(x.localName, "xmlTextReaderConstLocalName");
    library.Find(x.isEmpty, "xmlTextReaderIsEmptyElement");
    library.Find(x.expand, "xmlTextReaderExpand");
    library.Find(x.moveToAttribute, "xmlTextReaderMoveToAttribute");
    library.Find(x.moveToElement, "xmlTextReaderMoveToElement");
    library.Find(x.value, "xmlTextReaderConstValue");
    library.Find(x.setErrorHandler, "xmlTextReaderSetStructuredErrorHandler");
}

// The static is built on the first call and kept, so later calls only check it. After a failed
// load each call throws the same problem again.
const Xml& LoadXml() {
    static const LibraryFunctions<Xml> xml("libxml2.so.2", FindXml);
    if (xml.Get() == nullptr)
        throw ImportRefused(xml.Problem());
    return *xml.Get();
}

xmlTextReaderPtr Reader(void* reader) {
    return static_cast<xmlTextReaderPtr>(reader);
}

const xmlChar* Xc(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

} // namespace

// Lives on the heap because the library keeps its address as the callback's context. The callback
// can only answer -1, so the words for the failure wait here until Refusal asks for them.
struct XmlStream::Input {
    XmlInput read;
    std::string refusal;
};

// The library's errors, kept rather than printed: the first that is a limit
// of its own is named in the refusal.
struct XmlStreamErrors {
    static void Keep(void* stream, xmlErrorPtr error) noexcept {
        try {
            Note(static_cast<XmlStream*>(stream), error);
        } catch (...) { // out of memory: the error is refused unnamed
        }
    }
    static void Note(XmlStream* self, xmlErrorPtr error) {
        if (error == nullptr || error->message == nullptr || !self->limitMet_.empty())
            return;
        std::string message = error->message;
        // The message ends up inside a sentence of Refusal, so its closing line break is cut off.
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        // Apart from the one code, a limit is known by the wording of its message. "mplification"
        // lacks its first letter so that it matches with a capital or a small one. An ordinary
        // syntax error matches nothing here and leaves limitMet_ empty.
        const bool limit = error->code == XML_ERR_ENTITY_LOOP ||
                           message.find("HUGE") != std::string::npos ||
                           message.find("huge") != std::string::npos ||
                           message.find("too long") != std::string::npos ||
                           message.find("mplification") != std::string::npos;
        if (limit)
            self->limitMet_ = message;
    }
};

namespace {

// Called by the library, whose frames nothing may be thrown through.
int ReadInput(void* context, char* buffer, int size) {
    auto* input = static_cast<XmlStream::Input*>(context);
    // After a refusal the input is not asked again, so the first reason is the one kept.
    if (!input->refusal.empty())
        return -1;
    try {
        return input->read(buffer, size, input->refusal);
    } catch (const std::exception& error) {
        input->refusal = error.what();
        return -1;
    }
}

// Nothing is released here: the XmlStream owns the Input and deletes it itself.
int CloseInput(void*) {
    return 0;
}

} // namespace

// The bytes are not copied, so they must outlive the input. Ten bytes asked for four at a time
// give 4, 4, 2 and then 0, the end.
XmlInput XmlFromMemory(const char* bytes, std::size_t size) {
    std::size_t at = 0;
    return [bytes, size, at](char* buffer, int most, std::string&) mutable {
        const std::size_t n = std::min(size - at, static_cast<std::size_t>(most));
        if (n > 0)
            std::memcpy(buffer, bytes + at, n);
        at += n;
        return static_cast<int>(n);
    };
}

XmlInput XmlBounded(XmlInput input, std::size_t most, const std::string& tooLong) {
    std::size_t read = 0;
    return [input = std::move(input), most, tooLong, read](char* buffer, int size,
                                                           std::string& refusal) mutable {
        const int n = input(buffer, size, refusal);
        if (n > 0) {
            read += static_cast<std::size_t>(n);
            // Exactly `most` bytes still pass. With a bound of 10, reads of 6 and 4 are accepted,
            // and one byte more makes 11 and is refused.
            if (read > most) {
                refusal = tooLong;
                return -1;
            }
        }
        return n;
    };
}

XmlStream::XmlStream(XmlInput input, const char* url) : input_(new Input{std::move(input), ""}) {
    const Xml& xml = LoadXml();
    // No network and no entities from outside: a score's DOCTYPE names a DTD
    // on the web, which is not needed to read it.
    reader_ = xml.readerForIO(ReadInput, CloseInput, input_, url, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (reader_ == nullptr) {
        delete input_;
        throw ImportRefused(Tr("файл MusicXML не читается: это не правильный XML"));
    }
    // The handler is given this object's address, which therefore must not change while the reader
    // lives.
    xml.setErrorHandler(Reader(reader_), XmlStreamErrors::Keep, this);
}

// The reader goes first, since it still holds input_ as its context.
XmlStream::~XmlStream() {
    LoadXml().freeReader(Reader(reader_));
    delete input_;
}

// The library answers 1 for a node, 0 at the end and -1 on an error. A refusal counts as failure
// even when the parser still returns a node from bytes it had already taken in. failed_ is never
// cleared, so Read and Next then stop calling the library.
bool XmlStream::Step(int result) {
    if (result < 0 || !input_->refusal.empty())
        failed_ = true;
    return result == 1 && !failed_;
}

bool XmlStream::Read() {
    return !failed_ && Step(LoadXml().read(Reader(reader_)));
}

bool XmlStream::Next() {
    return !failed_ && Step(LoadXml().next(Reader(reader_)));
}

bool XmlStream::ReadToEnd() {
    while (Read()) {
    }
    return !failed_;
}

std::string XmlStream::Refusal(const std::string& otherwise) const {
    // The input's refusal comes first: stopping the bytes midway can make the parser report errors
    // that are only a consequence.
    if (!input_->refusal.empty())
        return input_->refusal;
    if (!limitMet_.empty())
        return TrFormat("файл MusicXML не читается: он выходит за предел libxml2: %1", {limitMet_});
    return otherwise;
}

bool XmlStream::AtElement() const {
    return LoadXml().nodeType(Reader(reader_)) == XML_READER_TYPE_ELEMENT;
}

bool XmlStream::AtEnd() const {
    return LoadXml().nodeType(Reader(reader_)) == XML_READER_TYPE_END_ELEMENT;
}

int XmlStream::Depth() const {
    return LoadXml().depth(Reader(reader_));
}

// Compares the local name, so a namespace prefix is ignored.
bool XmlStream::Named(const char* name) const {
    const xmlChar* local = LoadXml().localName(Reader(reader_));
    return local != nullptr && std::strcmp(reinterpret_cast<const char*>(local), name) == 0;
}

// The reader gives no end node for <part/>, so code that waits for AtEnd must ask this first. For
// <part></part> it is false and the end does come.
bool XmlStream::Empty() const {
    return LoadXml().isEmpty(Reader(reader_)) == 1;
}

std::string XmlStream::Attribute(const char* name) {
    const Xml& xml = LoadXml();
    std::string text;
    if (xml.moveToAttribute(Reader(reader_), Xc(name)) == 1) {
        if (const xmlChar* value = xml.value(Reader(reader_)))
            text = reinterpret_cast<const char*>(value);
        // Back to the element, or AtElement and Named would answer for the attribute. The value
        // was copied before this move because the reader owns it.
        xml.moveToElement(Reader(reader_));
    }
    return text;
}

// The tree belongs to the reader, and callers must not free it. A null result also sets failed_,
// so the next Read or Next returns false.
const xmlNode* XmlStream::Expand() {
    const xmlNode* node = LoadXml().expand(Reader(reader_));
    if (node == nullptr)
        failed_ = true;
    return node;
}

bool NamedNode(const xmlNode* node, const char* name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Looks at direct children only and returns the first match. Null in gives null out, so calls can
// be nested without a check between them.
const xmlNode* ChildNamed(const xmlNode* node, const char* name) {
    if (node == nullptr)
        return nullptr;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next)
        if (NamedNode(child, name))
            return child;
    return nullptr;
}

// Text inside nested elements is not gathered. A null node gives an empty string.
std::string TextOf(const xmlNode* node) {
    std::string text;
    if (node == nullptr)
        return text;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next)
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
            child->content != nullptr)
            text += reinterpret_cast<const char*>(child->content);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    // For " C4\n" first is 1 and last is 2, so two characters are kept. Text of blanks alone has
    // no first and becomes empty.
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The node must be an element and not null. A missing attribute and an empty one both give an
// empty string.
std::string AttributeOf(const xmlNode* node, const char* name) {
    for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next)
        if (std::strcmp(reinterpret_cast<const char*>(attr->name), name) == 0) {
            std::string text;
            for (const xmlNode* child = attr->children; child != nullptr; child = child->next)
                if (child->content != nullptr)
                    text += reinterpret_cast<const char*>(child->content);
            return text;
        }
    return "";
}
