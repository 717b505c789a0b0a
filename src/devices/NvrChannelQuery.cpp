#include "devices/NvrChannelQuery.h"

namespace {

// The text answer of one NVR channel query; empty when the query fails.
std::string NvrChannelText(const NvrChannelQuestion& question, const char* query,
                           const std::function<bool()>& cancelled) {
    std::string body;
    if (DeviceCgiGet(question.nvr, std::string("/vb.htm?videocodec=0&") + query, &body, cancelled) != 0) return {};
    return CgiAnswerValue(body);
}

}  // namespace

bool AskNvrChannel(const NvrChannelQuestion& question, NvrChannelAnswers& answers,
                   const std::function<bool()>& cancelled) {
    if (DeviceCgiGet(question.nvr, "/ini.htm", nullptr, cancelled) != 0) return false;
    // Selects the channel the following questions are about.
    DeviceCgiGet(question.nvr, "/vb.htm?videocodec=0&getchannelnum=" + std::to_string(question.channelIndex), nullptr,
                 cancelled);
    if (question.asksAddress) answers.address = NvrChannelText(question, "getchandeviceip", cancelled);
    answers.user = NvrChannelText(question, "getchanusername", cancelled);
    answers.password = NvrChannelText(question, "getchanuserpwd", cancelled);
    return !(cancelled && cancelled());
}
