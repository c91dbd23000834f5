#pragma once

#include "base/HashedTexts.h"

namespace pasavel {

// The four lists with which the subject step merges the subjects of every
// course into one record per subject and keeps their codes apart. They live
// for one export run: filled while subjects are read, emptied once the
// activities are in. Only membership is asked (exact and case-sensitive),
// so each is a set of texts.
struct RunWideLists {
    using List = TextSet;

    List subjectCodes;       // every COD given to a subject record
    List subjectNames;       // every subject name seen, upper-cased
    List longCodes;          // every CODLARGO seen
    List longCodesWithNames; // every CODLARGO followed by its subject name

    void clear()
    {
        subjectCodes.clear();
        subjectNames.clear();
        longCodes.clear();
        longCodesWithNames.clear();
    }
};

} // namespace pasavel
