#pragma once
// The one error class of the device layers. Its code travels to the GUI inside the completion
// message of an order.

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace quv {

enum TQuvExceptionCode : std::uint8_t {
    tecNO_QUV_EXCEPTION = 0,
    tecINVALID_QUV_EXCEPTION_CODE = 1,
    tecCANCEL = 2,
    tecPORT_OPEN = 3,
    tecPORT_ERROR = 4,
    tecCOMMAND_ANSWER = 5,
    tecORDER_UNKNOWN = 6,
    tecTHREAD_CREATE = 7,
    tecPROGRESSFORM_CREATE = 8,
    tecCHANNEL_INVALID = 9,
    tecTASK_INVALID = 10,
    tecCONFIG_CHANNEL_INVALID = 11,
    tecRECORD_EMPTY_SELECTION = 12,
    tecRECORD_RUNNING = 13,
    tecKE_UNEXPECTED_ANSWER = 14,
    tecKE_ERROR = 15,
    tecKE_TIMEOUT = 16,
    tecKE_CRC = 17,
    tecKE_POR = 18,
    tecJSON_INVALID = 19,
    tecFORMAT = 20,
    tecCHANNEL_READ_FAILED = 21,
    tecSETUP_READ_FAILED = 22,
    tecANOTHER_LOGGER = 23, // the logger on the port is not the one the configuration is of
    tecNO_DEVICE = 24,      // a virtual logger: there is no device to write to
};

class EQuv : public std::runtime_error {
public:
    // Message "QUV Exception: <code>".
    explicit EQuv(TQuvExceptionCode code);
    // A plain message; the code is tecNO_QUV_EXCEPTION.
    explicit EQuv(const QString& message);
    EQuv(TQuvExceptionCode code, const QString& message);

    TQuvExceptionCode ExceptionCode() const { return code_; }
    TQuvExceptionCode code() const { return code_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    TQuvExceptionCode code_;
};

// A failure reported through EQuv never arrives as code 0: 0 becomes 1, the rest is unchanged.
TQuvExceptionCode NormalizeExceptionCode(TQuvExceptionCode code);

} // namespace quv
