/*
 * Builds the text and code an EQuv carries and maps code 0 to 1, so a failure raised with only a
 * message still arrives as an error.
 */
#include "core/ubExceptions.h"

namespace quv {

EQuv::EQuv(TQuvExceptionCode code)
    : std::runtime_error("QUV Exception: " + std::to_string(static_cast<unsigned>(code))), code_(code)
{
}

EQuv::EQuv(const QString& message) : std::runtime_error(message.toStdString()), code_(tecNO_QUV_EXCEPTION) {}

EQuv::EQuv(TQuvExceptionCode code, const QString& message)
    : std::runtime_error(message.toStdString()), code_(code)
{
}

TQuvExceptionCode NormalizeExceptionCode(TQuvExceptionCode code)
{
    return code == tecNO_QUV_EXCEPTION ? tecINVALID_QUV_EXCEPTION_CODE : code;
}

} // namespace quv
