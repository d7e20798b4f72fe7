// os_bridge - screen frames (decode on the operator side; capture, encode and input injection on
// the host side), local IP addresses and folder listings.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

namespace os_bridge {

// ---------------------------------------------------------------- operator side

/// A decoded frame, rows top to bottom: packed RGB888 with stride exactly width * 3, or, when
/// bgrx is set, 4 bytes a pixel (blue, green, red, 255: Qt's RGB32 on little-endian machines)
/// with stride exactly width * 4. Pictures for the screen share their bytes with the decoder,
/// which writes the next frame into them once no one else holds them: read them, never write.
struct DecodedImage
{
    int width = 0;
    int height = 0;
    QByteArray rgb;
    bool bgrx = false;
    /// When set, changed holds the parts that differ from the picture decoded before (empty: a
    /// still frame); otherwise all of the picture counts as changed.
    bool partial = false;
    QVector<QRect> changed;
};

/// The largest picture the operator decodes, in pixels: a DCI 8K screen (8192 x 4320, about
/// 100 MiB as RGB). A host scales larger screens down to it; the decoder refuses anything
/// larger before it allocates the picture.
inline constexpr std::int64_t MAX_DECODED_PIXELS = std::int64_t(8192) * 4320;

/// A decoded picture at the size the host sent it, kept as the decoder left it (the planes of
/// an H.264 picture, the pixels of a JPEG one): turning it into RGB costs a full-size
/// conversion, so it is done only when somebody asks. It never changes once made, so any
/// thread may convert it while the decoder goes on with later frames.
class SentPicture
{
public:
    virtual ~SentPicture() = default;
    /// The picture as packed RGB888, at the size it was sent.
    virtual DecodedImage to_rgb() const = 0;
};

/// Decodes the payloads of screen-frame messages (layout in docs/protocol.md, "Screen frames").
/// One per session, used on one thread.
class ScreenFrameDecoder
{
public:
    ScreenFrameDecoder();
    ~ScreenFrameDecoder();
    ScreenFrameDecoder(const ScreenFrameDecoder &) = delete;
    ScreenFrameDecoder &operator=(const ScreenFrameDecoder &) = delete;

    /// A picture, or no value when the packet gave none (codec data that does not decode, an
    /// H.264 stream still waiting for its keyframe). Throws std::runtime_error on a payload whose
    /// header is malformed, or on H.264 data when this build has no H.264 decoder.
    std::optional<DecodedImage> decode_packet(const QByteArray &payload);

    /// Where pictures go from now on. An empty box (the default) gives RGB888 at the size
    /// sent; any other gives BGRX pictures fitted into width x height with the aspect ratio
    /// kept (up or down), converted and scaled in one pass: what a screen of that size shows.
    void set_display_box(int width, int height);

    /// Screen pictures allocated so far (see set_display_box): a few, never one per frame.
    int pictures_allocated() const;
    /// The picture behind the last one decode_packet gave, at the size it was sent and not
    /// fitted to the display box; null before the first. Holding it keeps one picture alive.
    std::shared_ptr<const SentPicture> last_sent_picture() const;

    /// Raised when the stream needs a full frame; the caller clears it after asking for one.
    bool needs_keyframe = false;
    /// Full size of the remote screen, which may exceed the decoded picture. Set from every
    /// valid header.
    int orig_width = 0;
    int orig_height = 0;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// Whether H.264 frames can be decoded here.
bool h264_decoder_available();

/// This machine's addresses: non-loopback IPv4 first, then IPv6, of interfaces that are up.
QStringList get_local_ip_addresses();

struct DirectoryEntry
{
    QString name;
    QString path;
    bool is_dir = false;
    qint64 size = 0;
};

struct DirectoryListing
{
    QString path; ///< the folder actually listed
    QVector<DirectoryEntry> entries; ///< folders first, then files, by name without case
    QString error; ///< empty when the folder could be read
};

/// Lists a local folder. An empty path means the home folder; a file lists the folder holding
/// it. Never throws: a missing or unreadable folder gives no entries and an error text.
DirectoryListing list_directory_entries(const QString &path);

// ---------------------------------------------------------------- host side

/// One monitor of the local screen, in root-window pixels (on Windows: physical pixels of the
/// virtual desktop, negative for a monitor left of or above the primary one).
struct MonitorInfo
{
    int index = 0; ///< the value a VideoConfig monitor_index names; the primary monitor is 0
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

/// The monitor a VideoConfig monitor_index picks: that index, else the first monitor; no value
/// when the list is empty.
std::optional<MonitorInfo> choose_monitor(const QVector<MonitorInfo> &monitors, int index);

/// One captured picture: BGRX, 4 bytes a pixel, rows top to bottom. The pixels belong to whoever
/// filled the frame (for ScreenCapturer: valid until its next capture call).
struct CapturedFrame
{
    const std::uint8_t *bgrx = nullptr;
    int stride = 0; ///< bytes from one row to the next
    int width = 0;
    int height = 0;
    int monitor_index = 0;
    qint64 capture_time_us = 0; ///< microseconds since the Unix epoch
    /// When set, damage holds every part of the picture that may differ from the one the same
    /// capturer gave before (frame pixels; all of it after a change of monitor or size), and
    /// serial counts that capturer's frames from 1, so that a consumer can tell it saw them
    /// all. Otherwise nothing is known about what changed.
    bool damage_known = false;
    QVector<QRect> damage;
    std::uint64_t serial = 0;
};

/// Grabs monitors of the local screen with the mouse cursor drawn in. Used on one thread.
class ScreenCapturer
{
public:
    ScreenCapturer();
    ~ScreenCapturer();
    ScreenCapturer(const ScreenCapturer &) = delete;
    ScreenCapturer &operator=(const ScreenCapturer &) = delete;

    /// False when this platform or session offers no screen capture; error() says why.
    bool available() const;
    /// A Turkish text for the operator, empty while capture works.
    QString error() const;
    /// The monitors, primary first; empty when capture is unavailable.
    QVector<MonitorInfo> monitors();
    /// Captures the monitor that choose_monitor picks for monitor_index. No value when the
    /// grab failed (error() says why).
    std::optional<CapturedFrame> capture(int monitor_index);
    /// Waits at most timeout for the screen to change since the last call (damage anywhere on
    /// it, or the pointer moving). True when it did, and at once where changes cannot be
    /// tracked; false when capture is unavailable.
    bool wait_for_change(std::chrono::milliseconds timeout);
    /// Whether wait_for_change really waits for changes (else it reports one at once).
    bool tracks_changes() const;
    /// Whether grabs take the fast path: shared memory with the X server, desktop duplication on
    /// Windows (else the slower copying path).
    bool uses_shared_memory() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

inline constexpr int DEFAULT_VIDEO_QUALITY = 68;
inline constexpr double DEFAULT_VIDEO_SCALE = 0.85;
inline constexpr int DEFAULT_VIDEO_FPS = 18;

/// What the operator asked for in VideoConfig. The codec starts as "jpeg": an operator that can
/// decode H.264 says so, and every operator can decode JPEG.
struct VideoSettings
{
    QString codec = QStringLiteral("jpeg"); ///< "h264" or "jpeg"
    int quality = DEFAULT_VIDEO_QUALITY; ///< 1..100
    double scale_factor = DEFAULT_VIDEO_SCALE; ///< 0.1..1.0
    int fps = DEFAULT_VIDEO_FPS; ///< 1..60
    int monitor_index = 0;
};

/// Applies the keys a VideoConfig record carries (absent or ill-typed keys leave the setting,
/// values are clamped to the ranges above). Returns whether it asks for a keyframe.
bool apply_video_config(const QJsonObject &config, VideoSettings &settings);

/// How the last VideoEncoder::encode went, stage by stage (for telemetry and benchmarks).
struct EncodeStats
{
    double compare_ms = 0; ///< the changed-frame check
    double convert_ms = 0; ///< BGRX to I420, or scaling for JPEG
    double encode_ms = 0;
    int bytes = 0; ///< payload size; 0 when nothing was sent
    bool keyframe = false;
    /// Captured pixels converted for this frame: only the damage when the capture names it,
    /// none for a still screen's refresh.
    std::int64_t converted_pixels = 0;
};

/// Turns captured frames into screen-frame payloads: H.264 through libx264 or JPEG, scaled as
/// the settings say. Frames equal to the last one sent are skipped, except a refresh now and
/// then. A capture that names its damage is neither compared nor converted as a whole: only
/// the damage goes into the H.264 encoder's picture. Used on one thread.
class VideoEncoder
{
public:
    VideoEncoder();
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder &) = delete;
    VideoEncoder &operator=(const VideoEncoder &) = delete;

    void set_settings(const VideoSettings &settings);
    const VideoSettings &settings() const;
    /// The next frame is sent, and sent as a keyframe.
    void request_keyframe();
    /// The payload of one screen-frame message, or no value when nothing needs sending.
    /// Throws std::runtime_error when the encoder fails.
    std::optional<QByteArray> encode(const CapturedFrame &frame);
    /// The encoder in use, for telemetry: "libx264" or "jpeg" (also when libx264 could not be
    /// opened and frames fall back to JPEG).
    QString encoder_name() const;
    const EncodeStats &last_stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

enum class MouseButton { Left, Middle, Right };

/// One MouseActionEvent, checked.
struct MouseAction
{
    enum class Kind { Move, Down, Up, DoubleClick, Scroll };
    Kind kind = Kind::Move;
    int x = 0; ///< monitor pixels, not yet clamped
    int y = 0;
    MouseButton button = MouseButton::Left;
    int delta = 0; ///< wheel eighths of a degree, positive away from the user
};

/// One KeyActionEvent, checked.
struct KeyAction
{
    enum class Kind { Press, Text, Combo };
    Kind kind = Kind::Press;
    QStringList keys; ///< Press: one key; Combo: the keys pressed together, in order
    QString text; ///< Text: printable characters only
};

/// Whether a character may be typed into a remote desktop: a visible character or the plain
/// space, never a control, format, private-use, unassigned or other separator character.
bool is_printable(char32_t c);

/// Longest text one KeyActionEvent may type; the rest is dropped.
inline constexpr int MAX_INJECTED_TEXT_CHARS = 1024;
/// Most keys one combo may hold down together.
inline constexpr int MAX_COMBO_KEYS = 5;

/// Reads a MouseActionEvent record; no value for an unknown action, a missing or non-number
/// coordinate, or an unknown button name.
std::optional<MouseAction> parse_mouse_action(const QJsonObject &event);
/// Reads a KeyActionEvent record; no value for an unknown action or key name, or a text with
/// nothing printable. Key names are the canvas's and the special-key menu's ("Return", "F5",
/// "Super_L", "Control", "Alt", "Shift", ...) or one printable character.
std::optional<KeyAction> parse_key_action(const QJsonObject &event);

/// Injects mouse and keyboard input into the local desktop, inside one monitor. Used on one
/// thread.
class InputInjector
{
public:
    InputInjector();
    ~InputInjector();
    InputInjector(const InputInjector &) = delete;
    InputInjector &operator=(const InputInjector &) = delete;

    /// False when this platform or session offers no input injection; error() says why.
    bool available() const;
    /// A Turkish text for the operator: why injection is unavailable, or why the last
    /// Ctrl+Alt+Del could not be sent where that goes through a service (Windows); empty
    /// otherwise.
    QString error() const;
    /// The monitor the operator sees; coordinates are taken relative to it and clamped into it.
    void set_monitor(const MonitorInfo &monitor);
    void inject(const MouseAction &action);
    void inject(const KeyAction &action);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace os_bridge
