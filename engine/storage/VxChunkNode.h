#pragma once
// One chunk of an archive: a named entry with its contents and children.
//
// File layout of a chunk (all fields unsigned 32-bit little-endian):
//   data size, kind, child count, flags (bit 0: a name follows),
//   [name bytes + NUL], data size content bytes, then the children, each a
//   complete chunk, depth first in pre-order.

#include "engine/kernel/VxList.h"
#include "engine/storage/VxString.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class IVxDynamicBlock;
class IVxInputStream;
class IVxOutputStream;
class IVxStream;

enum VxChunkKind : int32_t {
    CHUNK_ROOT = 8,
    CHUNK_DIRECTORY = 9,
    CHUNK_STREAM = 10,
};

constexpr uint32_t VX_CHUNK_HEADER_SIZE = 16;

class VxChunkNode : public VxListItem<VxChunkNode> {
public:
    // Appended to the end of parent's children when a parent is given.
    explicit VxChunkNode(VxChunkNode* parent);
    ~VxChunkNode();   // destroys the whole subtree without deep recursion
    VxChunkNode(const VxChunkNode&) = delete;
    VxChunkNode& operator=(const VxChunkNode&) = delete;

    // Kind 0, no name, no contents, no children; the place among siblings stays.
    void clear();
    void setName(const char* text);
    // Links child (which must belong to no list) behind the last child, in
    // constant time.
    void appendChild(VxChunkNode* child);
    // The first child in child order carrying name (see isNamed), or null.
    // Large folders answer through a hash index built on the first lookup
    // and kept up to date by every change, so a lookup costs the same for
    // 10 children as for 100,000.
    VxChunkNode* findChild(const char* text) const;
    // True when this node carries name: same hash and same text, ignoring
    // the case of A to Z only (the hash's own rule).
    bool isNamed(const char* text, uint32_t textHash) const;

    // Reads this chunk and its whole subtree from the current position. A
    // header announcing more bytes or children than the stream still holds
    // fails before anything is allocated for it. On failure the node is
    // cleared and false returned.
    bool read(IVxInputStream& in);
    // Writes this chunk and its subtree; false at the first short write.
    bool write(IVxOutputStream& out) const;
    // Bytes that write would produce; may pass 4 GiB.
    uint64_t getArchiveSize() const;

    int32_t kind = 0;
    VxString name;
    uint32_t nameHash = 0;
    IVxDynamicBlock* block = nullptr;   // the same object as stream
    IVxStream* stream = nullptr;        // owned
    VxList<VxChunkNode> children;

private:
    using NameIndex = std::unordered_multimap<uint32_t, VxChunkNode*>;

    void destroyChildren();
    void unindexChild(VxChunkNode* child);
    bool readChunk(IVxInputStream& in, uint32_t& childCount);
    bool writeChunk(IVxOutputStream& out) const;

    VxChunkNode* parent = nullptr;      // the node whose children hold this one
    VxChunkNode* lastChild = nullptr;
    uint64_t order = 0;                 // place among the siblings, rising
    uint64_t nextOrder = 0;
    mutable std::unique_ptr<NameIndex> index;
};
