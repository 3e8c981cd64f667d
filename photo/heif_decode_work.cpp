#include "heif_decode_work.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace {

using ItemId = uint32_t;

uint32_t FourCc(const char* name)
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint32_t(uint8_t(name[3]));
}

// A stretch of the file, read big-endian; every read past its end fails.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Left() const { return size_ - at_; }
    size_t At() const { return at_; }
    bool Skip(size_t count)
    {
        if (count > Left())
            return false;
        at_ += count;
        return true;
    }

    // An unsigned number of `bytes` bytes (0, 1, 2, 4 or 8; 0 reads as 0).
    std::optional<uint64_t> Number(size_t bytes)
    {
        if (bytes > 8 || bytes > Left())
            return std::nullopt;
        uint64_t value = 0;
        for (size_t i = 0; i < bytes; ++i)
            value = value << 8 | data_[at_ + i];
        at_ += bytes;
        return value;
    }

    const uint8_t* Here() const { return data_ + at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

struct Box {
    uint32_t type;
    const uint8_t* body; // after the header
    size_t size;         // of the body
};

// The boxes one after another in [data, data + size): each with its size
// and type, a 64-bit size, or size 0 for "to the end". Stops at the first
// that does not fit; `complete`, where asked, tells whether they filled the
// stretch exactly.
std::vector<Box> Boxes(const uint8_t* data, size_t size, bool* complete = nullptr)
{
    std::vector<Box> boxes;
    Reader reader(data, size);
    if (complete != nullptr)
        *complete = false;
    while (reader.Left() >= 8) {
        const size_t start = reader.At();
        uint64_t boxSize = *reader.Number(4);
        const uint32_t type = uint32_t(*reader.Number(4));
        if (boxSize == 1) {
            const std::optional<uint64_t> large = reader.Number(8);
            if (!large)
                break;
            boxSize = *large;
        } else if (boxSize == 0) {
            boxSize = size - start;
        }
        const size_t header = reader.At() - start;
        if (boxSize < header || boxSize - header > reader.Left())
            break;
        boxes.push_back({type, data + reader.At(), size_t(boxSize - header)});
        reader.Skip(size_t(boxSize - header));
    }
    if (complete != nullptr)
        *complete = reader.Left() == 0;
    return boxes;
}

const Box* Find(const std::vector<Box>& boxes, const char* name)
{
    for (const Box& box : boxes)
        if (box.type == FourCc(name))
            return &box;
    return nullptr;
}

struct Reference {
    uint32_t type;
    ItemId from;
    std::vector<ItemId> to;
};

struct Extent {
    uint64_t offset;
    uint64_t length;
};

struct Location {
    int constructionMethod = 0;
    uint64_t baseOffset = 0;
    std::vector<Extent> extents;  // the first only
    // All extents' lengths summed, and how many say "to the end" (0).
    uint64_t lengths = 0;
    uint64_t extentsToTheEnd = 0;
};

// An int64_t sum or product that stops at the largest value.
int64_t SaturatedSum(int64_t a, int64_t b)
{
    return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max() : a + b;
}

int64_t SaturatedProduct(int64_t a, int64_t b)
{
    return a != 0 && b > std::numeric_limits<int64_t>::max() / a ? std::numeric_limits<int64_t>::max() : a * b;
}

int64_t Saturated(uint64_t value)
{
    return int64_t(std::min<uint64_t>(value, uint64_t(std::numeric_limits<int64_t>::max())));
}

// What the decode needs of the meta box.
struct Items {
    ItemId primary = 0;
    std::map<ItemId, uint32_t> types;
    std::vector<Reference> references;
    std::map<ItemId, Location> locations;
    const uint8_t* itemData = nullptr; // idat
    size_t itemDataSize = 0;
    std::vector<Box> properties;                           // ipco's, from 1 on
    std::map<ItemId, std::vector<size_t>> associations;    // ipma's
};

// A full box's version, after which its fields follow.
std::optional<int> Version(Reader& reader)
{
    const std::optional<uint64_t> versionAndFlags = reader.Number(4);
    if (!versionAndFlags)
        return std::nullopt;
    return int(*versionAndFlags >> 24);
}

bool ReadPrimary(const Box& box, Items& items)
{
    Reader reader(box.body, box.size);
    const std::optional<int> version = Version(reader);
    const std::optional<uint64_t> id = version ? reader.Number(*version == 0 ? 2 : 4) : std::nullopt;
    if (!id)
        return false;
    items.primary = ItemId(*id);
    return true;
}

bool ReadItemTypes(const Box& box, Items& items)
{
    Reader reader(box.body, box.size);
    const std::optional<int> version = Version(reader);
    if (!version || !reader.Skip(*version == 0 ? 2 : 4))
        return false;
    bool complete = false;
    for (const Box& entry : Boxes(reader.Here(), reader.Left(), &complete)) {
        if (entry.type != FourCc("infe"))
            continue;
        Reader fields(entry.body, entry.size);
        const std::optional<int> entryVersion = Version(fields);
        if (!entryVersion || *entryVersion < 2)
            continue; // no item type: no image
        const std::optional<uint64_t> id = fields.Number(*entryVersion == 2 ? 2 : 4);
        if (!id || !fields.Skip(2))
            continue;
        const std::optional<uint64_t> type = fields.Number(4);
        // libheif takes the last entry of an item, this the first: an item
        // of two entries is not followed.
        if (type && !items.types.emplace(ItemId(*id), uint32_t(*type)).second)
            return false;
    }
    return complete;
}

bool ReadReferences(const Box& box, Items& items)
{
    Reader reader(box.body, box.size);
    const std::optional<int> version = Version(reader);
    if (!version)
        return false;
    const size_t idSize = *version == 0 ? 2 : 4;
    // libheif reads each reference by its fields, whatever its box's size
    // says; a file on which the two readings differ is not followed.
    bool complete = false;
    for (const Box& reference : Boxes(reader.Here(), reader.Left(), &complete)) {
        Reader fields(reference.body, reference.size);
        const std::optional<uint64_t> from = fields.Number(idSize);
        const std::optional<uint64_t> count = fields.Number(2);
        if (!from || !count)
            return false;
        Reference read{reference.type, ItemId(*from), {}};
        for (uint64_t i = 0; i < *count; ++i) {
            const std::optional<uint64_t> to = fields.Number(idSize);
            if (!to)
                return false;
            read.to.push_back(ItemId(*to));
        }
        if (fields.Left() != 0)
            return false;
        items.references.push_back(std::move(read));
    }
    return complete;
}

bool ReadLocations(const Box& box, Items& items)
{
    Reader reader(box.body, box.size);
    const std::optional<int> version = Version(reader);
    const std::optional<uint64_t> sizes = reader.Number(2);
    if (!version || *version > 2 || !sizes)
        return false;
    const size_t offsetSize = size_t(*sizes >> 12 & 0xF), lengthSize = size_t(*sizes >> 8 & 0xF);
    const size_t baseOffsetSize = size_t(*sizes >> 4 & 0xF);
    const size_t indexSize = *version >= 1 ? size_t(*sizes & 0xF) : 0;
    const std::optional<uint64_t> count = reader.Number(*version < 2 ? 2 : 4);
    if (!count)
        return false;
    for (uint64_t i = 0; i < *count; ++i) {
        const std::optional<uint64_t> id = reader.Number(*version < 2 ? 2 : 4);
        Location location;
        if (*version >= 1) {
            const std::optional<uint64_t> method = reader.Number(2);
            if (!method)
                return false;
            location.constructionMethod = int(*method & 0xF);
        }
        const std::optional<uint64_t> baseOffset = reader.Skip(2) ? reader.Number(baseOffsetSize) : std::nullopt;
        const std::optional<uint64_t> extents = reader.Number(2);
        if (!id || !baseOffset || !extents)
            return false;
        location.baseOffset = *baseOffset;
        // Only the first extent is kept; extents of no bytes at all say
        // nothing and are not read one by one.
        const size_t extentSize = indexSize + offsetSize + lengthSize;
        for (uint64_t e = 0; e < *extents && (e == 0 || extentSize > 0); ++e) {
            const std::optional<uint64_t> offset = reader.Skip(indexSize) ? reader.Number(offsetSize) : std::nullopt;
            const std::optional<uint64_t> length = reader.Number(lengthSize);
            if (!offset || !length)
                return false;
            if (e == 0)
                location.extents.push_back({*offset, *length});
            constexpr uint64_t kLargest = uint64_t(std::numeric_limits<int64_t>::max());
            location.lengths = std::min(location.lengths + std::min(*length, kLargest), kLargest);
            location.extentsToTheEnd += *length == 0 ? 1 : 0;
        }
        if (extentSize == 0)
            location.extentsToTheEnd = *extents;
        // An item located twice may be read from either place.
        if (!items.locations.emplace(ItemId(*id), std::move(location)).second)
            return false;
    }
    return true;
}

// The item properties (ipco) and which items have which (ipma), as far as
// they can be read: libheif judges them, and what is not known here only
// leaves an item's size and turns unknown.
void ReadProperties(const Box& box, Items& items)
{
    const std::vector<Box> boxes = Boxes(box.body, box.size);
    const Box* container = Find(boxes, "ipco");
    const Box* associations = Find(boxes, "ipma");
    if (container == nullptr || associations == nullptr)
        return;
    items.properties = Boxes(container->body, container->size);
    Reader reader(associations->body, associations->size);
    const std::optional<uint64_t> versionAndFlags = reader.Number(4);
    const std::optional<uint64_t> count = reader.Number(4);
    if (!versionAndFlags || !count)
        return;
    const size_t idSize = (*versionAndFlags >> 24) < 1 ? 2 : 4;
    const bool wideIndices = (*versionAndFlags & 1) != 0;
    for (uint64_t i = 0; i < *count; ++i) {
        const std::optional<uint64_t> id = reader.Number(idSize);
        const std::optional<uint64_t> associated = reader.Number(1);
        if (!id || !associated)
            return;
        std::vector<size_t> indices;
        for (uint64_t a = 0; a < *associated; ++a) {
            const std::optional<uint64_t> entry = reader.Number(wideIndices ? 2 : 1);
            if (!entry)
                return;
            indices.push_back(size_t(*entry & (wideIndices ? 0x7FFF : 0x7F)));
        }
        // The first association of an item is the one kept.
        items.associations.emplace(ItemId(*id), std::move(indices));
    }
}

// The properties of `id` of these types, in their order.
std::vector<const Box*> PropertiesOf(const Items& items, ItemId id, std::initializer_list<const char*> types)
{
    std::vector<const Box*> found;
    const auto associated = items.associations.find(id);
    if (associated == items.associations.end())
        return found;
    for (size_t index : associated->second) {
        if (index == 0 || index > items.properties.size())
            continue;
        const Box& property = items.properties[index - 1];
        for (const char* type : types)
            if (property.type == FourCc(type))
                found.push_back(&property);
    }
    return found;
}

// The pixels an item's size property (ispe) declares, if it has one.
std::optional<int64_t> DeclaredPixels(const Items& items, ItemId id)
{
    for (const Box* size : PropertiesOf(items, id, {"ispe"})) {
        Reader reader(size->body, size->size);
        const std::optional<uint64_t> width = reader.Skip(4) ? reader.Number(4) : std::nullopt;
        const std::optional<uint64_t> height = reader.Number(4);
        if (width && height)
            return Saturated(*width * *height); // two 32-bit numbers
    }
    return std::nullopt;
}

std::optional<Items> ReadItems(const QByteArray& file)
{
    const auto* const data = reinterpret_cast<const uint8_t*>(file.constData());
    const Box* meta = nullptr;
    const std::vector<Box> top = Boxes(data, size_t(file.size()));
    meta = Find(top, "meta");
    if (meta == nullptr)
        return std::nullopt;
    Reader header(meta->body, meta->size);
    if (!Version(header))
        return std::nullopt;
    bool complete = false;
    const std::vector<Box> boxes = Boxes(header.Here(), header.Left(), &complete);
    if (!complete)
        return std::nullopt;
    const Box* primary = Find(boxes, "pitm");
    const Box* types = Find(boxes, "iinf");
    Items items;
    if (primary == nullptr || types == nullptr || !ReadPrimary(*primary, items) || !ReadItemTypes(*types, items))
        return std::nullopt;
    const Box* references = Find(boxes, "iref");
    const Box* locations = Find(boxes, "iloc");
    if ((references != nullptr && !ReadReferences(*references, items)) ||
        (locations != nullptr && !ReadLocations(*locations, items)))
        return std::nullopt;
    if (const Box* itemData = Find(boxes, "idat")) {
        items.itemData = itemData->body;
        items.itemDataSize = itemData->size;
    }
    if (const Box* properties = Find(boxes, "iprp"))
        ReadProperties(*properties, items);
    return items;
}

// The first bytes of an item's data, as far as its first extent holds them,
// from the file (construction method 0) or the idat box (1).
std::optional<std::vector<uint8_t>> ItemData(const QByteArray& file, const Items& items, ItemId id, size_t wanted)
{
    const auto found = items.locations.find(id);
    if (found == items.locations.end() || found->second.extents.empty())
        return std::nullopt;
    const Location& location = found->second;
    const uint8_t* source = nullptr;
    size_t sourceSize = 0;
    if (location.constructionMethod == 0) {
        source = reinterpret_cast<const uint8_t*>(file.constData());
        sourceSize = size_t(file.size());
    } else if (location.constructionMethod == 1) {
        source = items.itemData;
        sourceSize = items.itemDataSize;
    } else {
        return std::nullopt;
    }
    const Extent& extent = location.extents.front();
    const uint64_t start = location.baseOffset + extent.offset;
    if (start < location.baseOffset || start > sourceSize)
        return std::nullopt;
    const uint64_t length = extent.length == 0 ? sourceSize - start : std::min<uint64_t>(extent.length, sourceSize - start);
    const size_t take = size_t(std::min<uint64_t>(length, wanted));
    return std::vector<uint8_t>(source + start, source + start + take);
}

// The canvas of a grid or an overlay: their width and height follow a few
// leading bytes, in 16 bits, or 32 when the flags' lowest bit is set.
std::optional<int64_t> CanvasPixels(const std::vector<uint8_t>& data, size_t sizesAt)
{
    if (data.size() < 2)
        return std::nullopt;
    Reader reader(data.data(), data.size());
    const size_t fieldSize = (data[1] & 1) != 0 ? 4 : 2;
    if (!reader.Skip(sizesAt))
        return std::nullopt;
    const std::optional<uint64_t> width = reader.Number(fieldSize);
    const std::optional<uint64_t> height = reader.Number(fieldSize);
    if (!width || !height)
        return std::nullopt;
    // Two 32-bit sides multiply within 64 bits unsigned, not always signed.
    return int64_t(std::min<uint64_t>(*width * *height, uint64_t(std::numeric_limits<int64_t>::max())));
}

// What decoding an item takes.
struct Work {
    int64_t codedImages = 0;
    int64_t codedPixels = 0;
    int64_t codedBytes = 0;

    void Add(const Work& more)
    {
        codedImages = std::min(codedImages + more.codedImages, kMaxHeifCountedImages + 1);
        codedPixels = SaturatedSum(codedPixels, more.codedPixels);
        codedBytes = SaturatedSum(codedBytes, more.codedBytes);
    }
};

class WorkCounter {
public:
    WorkCounter(const QByteArray& file, const Items& items) : file_(file), items_(items)
    {
        for (const Reference& reference : items.references)
            if (reference.type == FourCc("dimg"))
                sources_[reference.from].push_back(&reference.to);
    }

    // The work decoding `id` takes; none when it cannot be followed. Each
    // item is followed once, however often it is named.
    std::optional<Work> Of(ItemId id, int depth)
    {
        if (const auto counted = counted_.find(id); counted != counted_.end())
            return counted->second;
        if (depth > kMaxHeifDerivationDepth)
            return std::nullopt;
        const auto type = items_.types.find(id);
        if (type == items_.types.end())
            return std::nullopt;
        const bool grid = type->second == FourCc("grid"), overlay = type->second == FourCc("iovl");
        Work work;
        if (type->second == FourCc("hvc1") || type->second == FourCc("av01")) {
            work.codedImages = 1;
            work.codedPixels = DeclaredPixels(items_, id).value_or(0);
            work.codedBytes = CodedBytes(id);
        } else if (!grid && !overlay && type->second != FourCc("iden")) {
            // Not an image libheif decodes: it asserts on an identity of
            // one, which would end the program.
            return std::nullopt;
        } else {
            if (grid || overlay) {
                const std::optional<std::vector<uint8_t>> data = ItemData(file_, items_, id, 24);
                const std::optional<int64_t> canvas = data ? CanvasPixels(*data, grid ? 4 : 10) : std::nullopt;
                if (!canvas)
                    return std::nullopt;
                largestCanvas_ = std::max(largestCanvas_, *canvas);
            }
            const auto sources = sources_.find(id);
            if (sources != sources_.end())
                for (const std::vector<ItemId>* list : sources->second)
                    for (ItemId source : *list) {
                        const std::optional<Work> more = Of(source, depth + 1);
                        if (!more)
                            return std::nullopt;
                        work.Add(*more);
                    }
        }
        counted_.emplace(id, work);
        return work;
    }

    int64_t LargestCanvas() const { return largestCanvas_; }

private:
    // The bytes of a coded image's data, in all its extents.
    int64_t CodedBytes(ItemId id) const
    {
        const auto found = items_.locations.find(id);
        if (found == items_.locations.end())
            return 0;
        const Location& location = found->second;
        const int64_t source = location.constructionMethod == 1 ? int64_t(items_.itemDataSize) : file_.size();
        return SaturatedSum(Saturated(location.lengths), SaturatedProduct(Saturated(location.extentsToTheEnd), source));
    }

    const QByteArray& file_;
    const Items& items_;
    std::map<ItemId, std::vector<const std::vector<ItemId>*>> sources_; // each derived image's dimg lists
    std::map<ItemId, Work> counted_;
    int64_t largestCanvas_ = 0;
};

} // namespace

THeifDecodeWork HeifDecodeWork(const QByteArray& file, std::optional<uint32_t> item)
{
    THeifDecodeWork work;
    const std::optional<Items> items = ReadItems(file);
    if (!items)
        return work;
    const ItemId decoded = item.value_or(items->primary);
    WorkCounter counter(file, *items);
    std::optional<Work> total = counter.Of(decoded, 0);
    if (!total)
        return work;
    // Its alpha and depth images are decoded with it.
    for (const Reference& reference : items->references) {
        if (reference.type != FourCc("auxl") ||
            std::find(reference.to.begin(), reference.to.end(), decoded) == reference.to.end())
            continue;
        const std::optional<Work> auxiliary = counter.Of(reference.from, 0);
        if (!auxiliary)
            return work;
        total->Add(*auxiliary);
    }
    work.readable = true;
    work.codedImages = total->codedImages;
    work.codedPixels = total->codedPixels;
    work.codedBytes = total->codedBytes;
    work.largestCanvasPixels = counter.LargestCanvas();
    return work;
}

bool HeifItemsTurnAlike(const QByteArray& file, uint32_t a, uint32_t b)
{
    const std::optional<Items> items = ReadItems(file);
    if (!items)
        return false;
    const std::initializer_list<const char*> turns = {"irot", "imir"};
    const std::vector<const Box*> first = PropertiesOf(*items, a, turns), second = PropertiesOf(*items, b, turns);
    return std::equal(first.begin(), first.end(), second.begin(), second.end(), [](const Box* x, const Box* y) {
        return x->type == y->type && x->size == y->size && std::memcmp(x->body, y->body, x->size) == 0;
    });
}
