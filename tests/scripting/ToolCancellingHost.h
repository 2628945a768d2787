// Runs the document's tasks as a host that lets the task end the active tool itself, counting how often it does.
#pragma once

#include <functional>

#include "application/document/Document.h"
#include "application/document/TaskHost.h"

namespace scripting::testing {

class ToolCancellingHost final : public document::TaskHost {
 public:
  explicit ToolCancellingHost(document::Document& document) : document_(document) {}
  document::TaskResult RunEditTask(const document::Task& task) override { return document_.RunTask(task); }
  document::TaskResult RunReadTask(const document::Task& task) override { return document_.RunTask(task); }
  document::TaskResult RunEditTaskKeepTool(const document::Task& task) override { return document_.RunTask(task); }
  document::TaskResult RunEditTaskDeferCancel(const document::Task& task) override {
    return document_.RunTask([&](document::DocumentTask& inner) {
      inner.cancel_tool = [this] {
        ++cancels;
        if (on_cancel) on_cancel();
      };
      return task(inner);
    });
  }
  int cancels = 0;
  // Runs as part of ending the tool; it may throw.
  std::function<void()> on_cancel;

 private:
  document::Document& document_;
};

}  // namespace scripting::testing
