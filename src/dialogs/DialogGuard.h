#pragma once

#include <exception>
#include <functional>

namespace pasavel {

// Nothing may leave a window's event handler: a dialog's calls into its
// logic go through a guard, which keeps the first failure, finishes the
// dialog, and lets the caller raise the failure again once the dialog's
// modal loop has ended.
class DialogGuard {
  public:
    // Runs the action unless the dialog has finished; returns whether it
    // completed.
    bool operator()(const std::function<void()>& action)
    {
        if (m_finished)
            return false;
        try {
            action();
            return true;
        } catch (...) {
            m_failure = std::current_exception();
            m_finished = true;
            return false;
        }
    }

    void finish() { m_finished = true; }
    bool finished() const { return m_finished; }

    void rethrowFailure() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

  private:
    std::exception_ptr m_failure;
    bool m_finished = false;
};

} // namespace pasavel
