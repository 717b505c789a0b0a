/*
 * Gathers facts about a media file in two ways: by reading its packets through libavformat,
 * without decoding them, and by running the ffmpeg and ffprobe programs and taking what they
 * print.
 */
#include "common/MediaFileFacts.h"

#include <QtCore/QProcess>

extern "C" {
#include <libavformat/avformat.h>
}

MediaFileFacts ReadMediaFile(const QString& path) {
    MediaFileFacts facts;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toLocal8Bit().constData(), nullptr, nullptr) < 0) return facts;
    facts.opened = true;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        // The container's duration counts in millionths of a second: 2500000 gives 2.5.
        if (input->duration != AV_NOPTS_VALUE) facts.seconds = double(input->duration) / AV_TIME_BASE;
        for (unsigned i = 0; i < input->nb_streams; ++i)
            if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && facts.width == 0)
                facts.width = input->streams[i]->codecpar->width;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            if (input->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                ++facts.videoPackets;
                // Overwritten by each video packet, so the last one in file order stays; the value
                // is in its stream's own time base, not in seconds.
                facts.lastVideoDts = packet->dts;
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&input);
    return facts;
}

int VideoPacketsIn(const QString& path) {
    const MediaFileFacts facts = ReadMediaFile(path);
    return facts.opened ? facts.videoPackets : -1;
}

namespace {
QString RunTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    // Also reached when the tool cannot be started. The text is neither empty nor a number, so it
    // counts as a decode error in FfmpegDecodeErrors and becomes -1 in FfprobeSeconds.
    if (!process.waitForFinished(120000)) return QStringLiteral("%1 did not finish").arg(tool);
    return QString::fromUtf8(process.readAll());
}
}  // namespace

QString FfmpegDecodeErrors(const QString& path) {
    return RunTool("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
}

double FfprobeSeconds(const QString& path) {
    bool ok = false;
    const double seconds =
        RunTool("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path}).trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}
