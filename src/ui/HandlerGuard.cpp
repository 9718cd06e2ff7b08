#include "ui/HandlerGuard.h"

#include "ui/Messages.h"
#include "platform/PlatformError.h"

bool HandlerGuard::run(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const Shown &) {
    } catch (const platform::PlatformError &error) {
        m_messages.showErrorReport(error.message());
    } catch (const std::exception &error) {
        m_messages.showErrorReport(QString::fromLocal8Bit(error.what()));
    }
    return false;
}
