// SPDX-License-Identifier: GPL-3.0-or-later
#include "importing/MxlArchive.h"

#include <memory>

#include "importing/SourceLines.h"
#include "sound/SharedLibrary.h"
#include "texts/Language.h"

namespace {

// Reads single entries of a zip archive through libzip functions looked up by name at run time,
// handing each entry out as a callback that inflates one piece per call. The archive and its
// callbacks keep a reference to the Zip table passed in, so that table has to outlive them. A
// callback carries its own byte count and answers a read error or a crossed limit with a refusal
// text and -1, while a bad archive or a lacking entry throws before there is any callback.
void FindZip(SharedLibrary& library, Zip& z) {
    library.Find(z.open, "zip_open");
    library.Find(z.fopen, "zip_fopen");
    library.Find(z.fread, "zip_fread");
    library.Find(z.fclose, "zip_fclose");
    library.Find(z.discard, "zip_discard");
    library.Find(z.stat, "zip_stat");
}

const LibraryFunctions<Zip>& Library() {
    // Built on the first call and kept, so LoadZip and ZipProblem speak of the same load.
    static const LibraryFunctions<Zip> zip("libzip.so.4", FindZip);
    return zip;
}

constexpr std::size_t InflationFloor = std::size_t{1} << 20;

} // namespace

const Zip* LoadZip() {
    return Library().Get();
}

std::string ZipProblem() {
    return Library().Problem();
}

MxlArchive::MxlArchive(const Zip& zip, const std::string& path) : zip_(zip) {
    int error = 0;
    archive_ = zip.open(path.c_str(), ZIP_RDONLY, &error);
    if (archive_ == nullptr)
        throw ImportRefused(Tr("файл .mxl не читается: это не архив zip"));
}

MxlArchive::~MxlArchive() {
    zip_.discard(archive_);
}

XmlInput MxlArchive::Entry(const std::string& name, std::size_t most) {
    zip_file_t* opened = zip_.fopen(archive_, name.c_str(), 0);
    if (opened == nullptr)
        throw ImportRefused(TrFormat("в архиве .mxl нет файла %1", {name}));
    // Shared by the copies of the returned callback: the last one to go closes the entry.
    std::shared_ptr<zip_file_t> file(opened, zip_.fclose);
    zip_stat_t info{};
    std::size_t compressed = 0;
    if (zip_.stat(archive_, name.c_str(), 0, &info) == 0 && (info.valid & ZIP_STAT_COMP_SIZE))
        compressed = static_cast<std::size_t>(info.comp_size);
    const std::size_t none = static_cast<std::size_t>(-1);
    // The division tests for overflow before multiplying. An entry of 50,000 compressed bytes may
    // give 1,048,576 + 5,000,000 = 6,048,576; one whose size stat does not report counts as 0 and
    // gets 1 MiB.
    const std::size_t inflated = compressed > (none - InflationFloor) / MaxInflation
                                     ? none
                                     : InflationFloor + compressed * MaxInflation;
    const Zip& z = zip_;
    std::size_t read = 0;
    return [&z, file, name, most, inflated, read](char* buffer, int size,
                                                  std::string& refusal) mutable {
        const zip_int64_t n = z.fread(file.get(), buffer, static_cast<zip_uint64_t>(size));
        if (n < 0) {
            refusal = TrFormat("файл %1 архива .mxl повреждён", {name});
            return -1;
        }
        read += static_cast<std::size_t>(n);
        if (read > most) {
            refusal = TrFormat("файл %1 архива .mxl длиннее %2 МиБ, больше не читается",
                               {name, std::to_string(most >> 20)});
            return -1;
        }
        if (read > inflated) {
            refusal = TrFormat("файл %1 архива .mxl разжимается больше чем в %2 раз, так не "
                               "сжимается ни одна партитура",
                               {name, std::to_string(MaxInflation)});
            return -1;
        }
        return static_cast<int>(n);
    };
}
