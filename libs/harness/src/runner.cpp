#include "harness/runner.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "execute.hpp"
#include "options.hpp"
#include "report.hpp"

namespace harness {
namespace {

bool write_all(std::FILE* stream, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

int report_harness_error(const RunContext& context, std::string_view message) {
  write_all(context.err, message);
  return kFailureStatus;
}

bool matches_filter(std::string_view name, std::string_view filter, bool exact) {
  return exact ? name == filter : name.find(filter) != std::string_view::npos;
}

struct Selection {
  std::vector<std::size_t> indices;  // registry order
  std::size_t filtered_out = 0;
};

Selection select(std::span<const CaseDescriptor> cases, const Options& options) {
  Selection selection;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const auto matches = [&](const std::vector<std::string>& filters) {
      return std::any_of(filters.begin(), filters.end(), [&](const std::string& filter) {
        return matches_filter(c.name, filter, options.exact);
      });
    };
    const bool named = options.filters.empty() || matches(options.filters);
    const bool kept = named && !matches(options.skip) && (!options.ignored_only || c.ignored);
    if (kept) {
      selection.indices.push_back(i);
    } else {
      ++selection.filtered_out;
    }
  }
  return selection;
}

// Runs the selected cases, each on a thread of its own, at most `limit` at
// once, started in registry order; reports each as it completes.
Summary run_cases(std::span<const CaseDescriptor> cases, const Selection& selection,
                  const Options& options, std::size_t limit, Report& report) {
  const auto start = std::chrono::steady_clock::now();
  Summary summary;
  summary.filtered_out = selection.filtered_out;

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<CaseResult> finished;
  std::size_t running = 0;
  std::vector<std::thread> threads;
  threads.reserve(selection.indices.size());

  const auto count = [&](const CaseResult& result) {
    switch (result.outcome) {
      case Outcome::Passed:
        ++summary.passed;
        break;
      case Outcome::Failed:
        ++summary.failed;
        break;
      case Outcome::Ignored:
        ++summary.ignored;
        break;
    }
    report.case_finished(result);
  };

  std::size_t next = 0;
  std::size_t outstanding = selection.indices.size();
  std::unique_lock lock(mutex);
  while (outstanding > 0) {
    while (!finished.empty()) {
      const CaseResult result = std::move(finished.front());
      finished.pop_front();
      lock.unlock();
      count(result);
      lock.lock();
      --outstanding;
    }
    while (next < selection.indices.size() && running < limit) {
      const std::size_t index = selection.indices[next++];
      const auto& descriptor = cases[index];
      if (descriptor.ignored && !options.ignored_only && !options.include_ignored) {
        CaseResult ignored{index, Outcome::Ignored, std::string(descriptor.ignore_reason), {}, 0};
        lock.unlock();
        count(ignored);
        lock.lock();
        --outstanding;
        continue;
      }
      ++running;
      threads.emplace_back([&, index] {
        CaseResult result = execute(cases[index], index);
        const std::lock_guard guard(mutex);
        finished.push_back(std::move(result));
        --running;
        changed.notify_one();
      });
    }
    if (outstanding == 0) break;
    changed.wait(lock, [&] {
      return !finished.empty() || (next < selection.indices.size() && running < limit);
    });
  }
  lock.unlock();
  for (auto& thread : threads) thread.join();
  summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return summary;
}

}  // namespace

RunContext process_context() {
  RunContext context;
  context.out_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  context.no_color_requested = std::getenv("NO_COLOR") != nullptr;
  context.processors = std::max(1u, std::thread::hardware_concurrency());
  return context;
}

int run(std::span<const CaseDescriptor> cases, std::span<const std::string> arguments,
        const RunContext& context) {
  auto command = options_command();
  auto parsed = parse_options(command, arguments);
  if (!parsed) {
    const auto& error = parsed.error();
    const auto text = cli::plain_text(error.render());
    if (cli::is_display_request(error.kind())) {
      return write_all(context.out, text)
                 ? 0
                 : report_harness_error(context, "error: could not write the help\n");
    }
    return report_harness_error(context, text);
  }
  const Options& options = *parsed;
  const Selection selection = select(cases, options);

  if (options.list) {
    std::string listing;
    for (const auto index : selection.indices) listing.append(cases[index].name).append("\n");
    if (write_all(context.out, listing)) return 0;
    return report_harness_error(context, "error: could not write the list of cases\n");
  }

  const bool color =
      options.color == ColorWhen::Always ||
      (options.color == ColorWhen::Auto && context.out_is_terminal && !context.no_color_requested);
  const std::size_t limit =
      options.threads > 0 ? options.threads : std::max(1u, context.processors);
  Report report(context.out, cases, color, options.quiet);
  report.run_started(selection.indices.size(), limit);
  const Summary summary = run_cases(cases, selection, options, limit, report);
  report.run_finished(summary);
  if (!report.flush()) {
    return report_harness_error(
        context, "error: could not write the report: " + std::string(std::strerror(errno)) + "\n");
  }
  return summary.failed == 0 ? 0 : kFailureStatus;
}

void test_main(int argc, char** argv, const CaseDescriptor* cases, std::size_t count) {
  const std::vector<std::string> arguments(argv, argv + std::max(argc, 0));
  const int status =
      run(std::span<const CaseDescriptor>(cases, count), arguments, process_context());
  if (status != 0) std::exit(status);
}

}  // namespace harness
