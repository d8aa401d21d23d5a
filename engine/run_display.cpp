/*
 * Drives what the main window shows during a run. Each call reaches the one main form through
 * fMainForm(), changes its animation or its status box, and repaints.
 */
#include "engine/run_display.h"

#include "common/language.h"
#include "common/shared_folders.h"
#include "forms/main_form.h"

namespace strovia::engine {

void playAnimation(const char* file) {
  auto& form = fMainForm();
  form.Animation1.Stop();
  form.Animation1.Open(commonFolder() + "/avi/" + file);
  form.Animation1.Play();
  form.Refresh();
}

void stopAnimation() { fMainForm().Animation1.Stop(); }

// `text` is a language-text number that langText turns into the shown words.
void showStatus(int text) {
  auto& news = fMainForm().txtNews;
  news.setText(langText(text));
  news.Refresh();
}

}  // namespace strovia::engine
