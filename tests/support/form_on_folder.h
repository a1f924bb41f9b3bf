#pragma once
// A freshly started form that reads its timetables from a new temporary folder, with 가평
// (0150) and 남춘천 (0152) in its station edits: a pair that line 13 alone serves, in its Down
// file, so that a test has one file to write.

#include "search/train_search.h"
#include "tests/support/fake_form.h"
#include "tests/support/temp_folder.h"

namespace tavimo::testing {

class FormOnFolder {
  protected:
    FormOnFolder() {
        form.timetableFolder = folder.path();
        form.departureEdit = u"가평";
        form.arrivalEdit = u"남춘천";
        initialUpdate(form, 8);
    }

    TempFolder folder;
    FakeForm form;
};

}  // namespace tavimo::testing
