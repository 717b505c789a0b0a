// QM_NET_SearchRecordFile: the device's record list over its web port.
#include "sdk/qmagraccess/QmAgrAccess.h"
#include "sdk/qmagraccess/QmRecords.h"
#include "sdk/qmagraccess/RecordAnswer.h"
#include "sdk/qmagraccess/RecordHttp.h"

#include <QtCore/QElapsedTimer>

#include <atomic>
#include <cstring>

namespace {

// Atomic because download threads read it while another thread may set it.
std::atomic<int> s_waitMs{5000};

QByteArray SearchPath(const media::DeviceLoginInfo& info, const RecordFileQuery& query) {
    // The stream type, the last digit of the code, is dropped: codes 20 and 21 both ask for
    // channel 3.
    return "/qm/records?ch=" + QByteArray::number(info.channelCode / 10 + 1) +
           "&type=" + QByteArray::number(query.recordType) + "&start=" + QByteArray::number(query.start) +
           "&end=" + QByteArray::number(query.end);
}

}  // namespace

void SetRecordWaitMs(int waitMs) { s_waitMs = waitMs; }
int RecordWaitMs() { return s_waitMs; }

// Returns 1 on success. The failure reason is set ahead of each stage, so an early return leaves
// the one that fits the stage reached; bad arguments report QM_SEARCH_NO_ANSWER.
int QM_NET_SearchRecordFile(long loginHandle, const media::DeviceLoginInfo* info, RecordFileQuery query,
                            RecordFileResult* results, int capacity, int* count, QmSearchFailure* failure) {
    QmSearchFailure ignored;
    QmSearchFailure& why = failure ? *failure : ignored;
    why = QM_SEARCH_NO_ANSWER;
    if (count) *count = 0;
    if (!info || !results || capacity <= 0 || !count || QM_NET_LoginRefCount(loginHandle) == 0) return 0;
    // Division rounds towards zero, so a code of -5 would otherwise ask for channel 1.
    if (info->channelCode < 0) return 0;
    const int waitMs = RecordWaitMs();
    devrecords::RecordHttp http;
    if (!http.Get(devrecords::RecordSite::FromLogin(*info), SearchPath(*info, query), waitMs)) return 0;
    if (http.Status() == 401 || http.Status() == 403) {
        why = QM_SEARCH_REFUSED;
        return 0;
    }
    // From here on the device has answered, so what goes wrong is by default the answer's fault.
    why = QM_SEARCH_BAD_ANSWER;
    if (http.Status() != 200) return 0;
    QByteArray body;
    QElapsedTimer reading;
    reading.start();
    if (!http.ReadAll(body, static_cast<long long>(devrecords::kMaxAnswerBytes), waitMs)) {
        if (reading.elapsed() >= waitMs) why = QM_SEARCH_NO_ANSWER;  // still dripping when the wait ended
        return 0;
    }
    devrecords::RecordAnswer answer;
    if (devrecords::ParseRecordAnswer(std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
                                      static_cast<std::size_t>(capacity), answer) != devrecords::AnswerResult::Ok)
        return 0;
    // The parser keeps at most capacity files but counts all it accepted. With room for 100 and
    // 120 listed, 100 are copied and count becomes 120, so a caller must not use count alone as
    // the limit for reading results.
    std::memcpy(results, answer.files.data(), answer.files.size() * sizeof(RecordFileResult));
    *count = static_cast<int>(answer.listed);
    why = QM_SEARCH_NONE;
    return 1;
}
