/*
 * Encodes and decodes the bodies of requests and answers through one table per body type. Each
 * table lists offset, width and member pointer. encodeWith and decodeWith fold over it, writing or
 * reading each member little-endian in table order. wellFormed, checked at compile time, requires
 * contiguous offsets and widths that match each member's size, with only the last field taking the
 * rest of the body. decodeWith refuses a body that runs short or leaves bytes over, and keepIf
 * adds each type's range rules on top.
 */
#include "Payloads.h"

#include "ByteOrder.h"
#include "Message.h"

#include <tuple>
#include <type_traits>

namespace {
// One field of a body: its offset, its width on the wire (0: the rest of the
// body) and the member that holds it. A body's table of these is both its
// encoder and its decoder, so the two cannot drift apart.
template <typename P, typename M>
struct At {
    int offset;
    int width;
    M P::*member;
    using Member = M;
};
// Lets a table entry such as At{0, 4, &UnlockRequest::address} deduce the body type and the member
// type without naming them.
template <typename P, typename M>
At(int, int, M P::*) -> At<P, M>;

template <typename M>
constexpr int wireWidth()
{
    // A QByteArray takes the rest of the body, hence width 0. Any other member is as wide as its
    // type, so uint16_t gives 2 and DeviceMode, a uint8_t enum, gives 1.
    if constexpr (std::is_same_v<M, QByteArray>)
        return 0;
    else
        return int(sizeof(M));
}

// Each field follows the last one at the width of its member; only the last
// may take the rest.
template <typename P, typename... M>
constexpr bool wellFormed(const std::tuple<At<P, M>...>& layout)
{
    return std::apply(
        [](const auto&... f) {
            int next = 0;
            bool open = false;
            bool ok = true;
            // After a width-0 field, `open` makes every following field fail. kCommand (0/4, 4/1,
            // 5/0) passes; a fixed field after its data would not.
            auto row = [&](const auto& field) {
                const int width = wireWidth<typename std::remove_cvref_t<decltype(field)>::Member>();
                // The stated width must equal the member's own width, so At{4, 2, &Span::length}
                // holds only while length is a uint16_t.
                ok = ok && !open && field.offset == next && field.width == width;
                next += width;
                open = width == 0;
            };
            (row(f), ...);
            return ok;
        },
        layout);
}

void put(LeWriter& w, uint8_t v) { w.u8(v); }
void put(LeWriter& w, uint16_t v) { w.u16(v); }
void put(LeWriter& w, uint32_t v) { w.u32(v); }
void put(LeWriter& w, DeviceMode v) { w.u8(static_cast<uint8_t>(v)); }
void put(LeWriter& w, const QByteArray& v) { w.bytes(v); }

void get(LeReader& r, uint8_t& v) { v = r.u8(); }
void get(LeReader& r, uint16_t& v) { v = r.u16(); }
void get(LeReader& r, uint32_t& v) { v = r.u32(); }
// Any byte is cast here; HelloReply::decode then refuses a mode above Boot.
void get(LeReader& r, DeviceMode& v) { v = static_cast<DeviceMode>(r.u8()); }
// Takes everything left, which is why only the last field may be a QByteArray.
void get(LeReader& r, QByteArray& v) { v = r.rest(); }

template <typename P, typename... M>
QByteArray encodeWith(const P& value, const std::tuple<At<P, M>...>& layout)
{
    QByteArray b;
    LeWriter w(b);
    // The comma fold runs left to right, so fields go out in table order.
    std::apply([&](const auto&... f) { (put(w, value.*(f.member)), ...); }, layout);
    return b;
}

// Fields the body does not hold keep their values in `value`; a body shorter
// or longer than the table is refused.
template <typename P, typename... M>
std::optional<P> decodeWith(QByteArrayView body, const std::tuple<At<P, M>...>& layout, P value = {})
{
    LeReader r(body);
    // Every field is read even after the body runs out. A short body is then caught by r.ok(), and
    // leftover bytes by atEnd().
    std::apply([&](const auto&... f) { (get(r, value.*(f.member)), ...); }, layout);
    if (!r.ok() || !r.atEnd())
        return std::nullopt;
    return value;
}

template <typename P>
std::optional<P> keepIf(std::optional<P> value, bool (*valid)(const P&))
{
    // An empty result passes through, so a size failure and a range failure look the same to the
    // caller.
    if (value && !valid(*value))
        return std::nullopt;
    return value;
}

// Offsets and widths as docs/update-protocol.md gives them.
constexpr std::tuple kHelloRequest{At{0, 1, &HelloRequest::version}};
constexpr std::tuple kHelloReplyV1{At{0, 1, &HelloReply::mode}, At{1, 2, &HelloReply::maxChunk}};
// Version 2 keeps the first three bytes of version 1 and adds version at 3 and window at 4 and 5,
// six bytes in all.
constexpr auto kHelloReplyV2 = std::tuple_cat(
    kHelloReplyV1, std::tuple{At{3, 1, &HelloReply::version}, At{4, 2, &HelloReply::window}});
constexpr std::tuple kUnlock{At{0, 4, &UnlockRequest::address}, At{4, 4, &UnlockRequest::code}};
constexpr std::tuple kBegin{At{0, 4, &BeginRequest::address},   At{4, 4, &BeginRequest::length},
                            At{8, 4, &BeginRequest::crc},       At{12, 1, &BeginRequest::memoryType},
                            At{13, 1, &BeginRequest::bankType}, At{14, 1, &BeginRequest::erase}};
constexpr std::tuple kDataBlock{At{0, 4, &DataBlock::address}, At{4, 0, &DataBlock::data}};
constexpr std::tuple kSpan{At{0, 4, &Span::address}, At{4, 2, &Span::length}};
constexpr std::tuple kEndReply{At{0, 4, &EndReply::crc}};
constexpr std::tuple kCommand{At{0, 4, &CommandRequest::address}, At{4, 1, &CommandRequest::command},
                              At{5, 0, &CommandRequest::data}};

static_assert(wellFormed(kHelloRequest) && wellFormed(kHelloReplyV1) && wellFormed(kHelloReplyV2) && wellFormed(kUnlock)
              && wellFormed(kBegin) && wellFormed(kDataBlock) && wellFormed(kSpan) && wellFormed(kEndReply)
              && wellFormed(kCommand));

constexpr int kHelloReplyV1Size = 3;
constexpr int kMaxCommandData = 255;
} // namespace

// A device of version 1 ignores the body, so version 1 sends none.
QByteArray HelloRequest::encode() const { return version > 1 ? encodeWith(*this, kHelloRequest) : QByteArray(); }

std::optional<HelloRequest> HelloRequest::decode(QByteArrayView body)
{
    if (body.isEmpty())
        return HelloRequest{};
    return keepIf(
        decodeWith(body, kHelloRequest), +[](const HelloRequest& v) { return v.version != 0; });
}

QByteArray HelloReply::encode() const
{
    return version > 1 ? encodeWith(*this, kHelloReplyV2) : encodeWith(*this, kHelloReplyV1);
}

std::optional<HelloReply> HelloReply::decode(QByteArrayView body)
{
    // Three bytes or fewer decode as version 1, and fewer than three then fail in decodeWith. A
    // longer body must be exactly six bytes, must report version 2 or more and a non-zero window,
    // so four or five bytes are refused.
    if (body.size() <= kHelloReplyV1Size)
        return keepIf(
            decodeWith(body, kHelloReplyV1), +[](const HelloReply& v) { return v.mode <= DeviceMode::Boot; });
    return keepIf(
        decodeWith(body, kHelloReplyV2),
        +[](const HelloReply& v) { return v.mode <= DeviceMode::Boot && v.version >= 2 && v.window != 0; });
}

QByteArray UnlockRequest::encode() const { return encodeWith(*this, kUnlock); }
std::optional<UnlockRequest> UnlockRequest::decode(QByteArrayView body) { return decodeWith(body, kUnlock); }

QByteArray BeginRequest::encode() const { return encodeWith(*this, kBegin); }
std::optional<BeginRequest> BeginRequest::decode(QByteArrayView body) { return decodeWith(body, kBegin); }

QByteArray DataBlock::encode() const { return encodeWith(*this, kDataBlock); }
std::optional<DataBlock> DataBlock::decode(QByteArrayView body)
{
    // The data must hold 1 to kMaxChunk (1024) bytes.
    return keepIf(
        decodeWith(body, kDataBlock),
        +[](const DataBlock& v) { return !v.data.isEmpty() && v.data.size() <= wire::kMaxChunk; });
}

QByteArray Span::encode() const { return encodeWith(*this, kSpan); }
std::optional<Span> Span::decode(QByteArrayView body)
{
    // A length of 0 or more than 1024 is refused.
    return keepIf(
        decodeWith(body, kSpan), +[](const Span& v) { return v.length != 0 && v.length <= wire::kMaxChunk; });
}

QByteArray EndReply::encode() const { return encodeWith(*this, kEndReply); }
std::optional<EndReply> EndReply::decode(QByteArrayView body) { return decodeWith(body, kEndReply); }

QByteArray CommandRequest::encode() const { return encodeWith(*this, kCommand); }
std::optional<CommandRequest> CommandRequest::decode(QByteArrayView body)
{
    // Data may be empty, as for COMMAND, and at most 255 bytes.
    return keepIf(
        decodeWith(body, kCommand), +[](const CommandRequest& v) { return v.data.size() <= kMaxCommandData; });
}
