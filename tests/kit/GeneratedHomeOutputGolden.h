/*
 * Holds four multi-line texts that the test compares byte for byte with what the engine's results
 * print as. They describe one generated home and one Trash, so they depend on each other: the
 * applications absent from the discovery text are the ones that own the groups in the orphan text.
 * The home folder is written as ~, which keeps the texts independent of where the temporary folder
 * lies. Spaces, the line feed before each closing delimiter and the exact Unicode form of accented
 * names all count. In the raw strings, quotes stand unescaped, and an indentation added for looks
 * would become part of the text.
 */
#pragma once

#include <string_view>

// The outputs GeneratedHomeOutputTest expects, recorded from the engine before it was tuned for speed.
namespace corvanta::golden {

// One line per application found in the generated Applications folder, in path order: path, name,
// bundle identifier and a last column that is 1.6 throughout. Eight vendors with four applications
// each would give 32 lines, but there are 29, as Vendor1 App3, Vendor3 App3 and Vendor5 App3 are
// not installed. Their support files turn up in the orphan text instead. A change to the generated
// shape therefore has to be carried into this text and into the other texts taken from the same
// home.
inline constexpr std::string_view discovery = R"golden(~/Applications/Vendor0 App0.app | Vendor0 App0 | com.vendor0.app0 | 1.6
~/Applications/Vendor0 App1.app | Vendor0 App1 | com.vendor0.app1 | 1.6
~/Applications/Vendor0 App2.app | Vendor0 App2 | com.vendor0.app2 | 1.6
~/Applications/Vendor0 App3.app | Vendor0 App3 | com.vendor0.app3 | 1.6
~/Applications/Vendor1 App0.app | Vendor1 App0 | com.vendor1.app0 | 1.6
~/Applications/Vendor1 App1.app | Vendor1 App1 | com.vendor1.app1 | 1.6
~/Applications/Vendor1 App2.app | Vendor1 App2 | com.vendor1.app2 | 1.6
~/Applications/Vendor2 App0.app | Vendor2 App0 | com.vendor2.app0 | 1.6
~/Applications/Vendor2 App1.app | Vendor2 App1 | com.vendor2.app1 | 1.6
~/Applications/Vendor2 App2.app | Vendor2 App2 | com.vendor2.app2 | 1.6
~/Applications/Vendor2 App3.app | Vendor2 App3 | com.vendor2.app3 | 1.6
~/Applications/Vendor3 App0.app | Vendor3 App0 | com.vendor3.app0 | 1.6
~/Applications/Vendor3 App1.app | Vendor3 App1 | com.vendor3.app1 | 1.6
~/Applications/Vendor3 App2.app | Vendor3 App2 | com.vendor3.app2 | 1.6
~/Applications/Vendor4 App0.app | Vendor4 App0 | com.vendor4.app0 | 1.6
~/Applications/Vendor4 App1.app | Vendor4 App1 | com.vendor4.app1 | 1.6
~/Applications/Vendor4 App2.app | Vendor4 App2 | com.vendor4.app2 | 1.6
~/Applications/Vendor4 App3.app | Vendor4 App3 | com.vendor4.app3 | 1.6
~/Applications/Vendor5 App0.app | Vendor5 App0 | com.vendor5.app0 | 1.6
~/Applications/Vendor5 App1.app | Vendor5 App1 | com.vendor5.app1 | 1.6
~/Applications/Vendor5 App2.app | Vendor5 App2 | com.vendor5.app2 | 1.6
~/Applications/Vendor6 App0.app | Vendor6 App0 | com.vendor6.app0 | 1.6
~/Applications/Vendor6 App1.app | Vendor6 App1 | com.vendor6.app1 | 1.6
~/Applications/Vendor6 App2.app | Vendor6 App2 | com.vendor6.app2 | 1.6
~/Applications/Vendor6 App3.app | Vendor6 App3 | com.vendor6.app3 | 1.6
~/Applications/Vendor7 App0.app | Vendor7 App0 | com.vendor7.app0 | 1.6
~/Applications/Vendor7 App1.app | Vendor7 App1 | com.vendor7.app1 | 1.6
~/Applications/Vendor7 App2.app | Vendor7 App2 | com.vendor7.app2 | 1.6
~/Applications/Vendor7 App3.app | Vendor7 App3 | com.vendor7.app3 | 1.6
)golden";

// The report for one selected application: its identity, its group, then each related item with
// the evidence indented below it. An item's score is the sum of its evidence points, limited to
// 100: the preference file has 70 + 26 + 12 = 108 and shows 100, while the cache folder has 70 +
// 12 = 82. The label does not follow from the score alone, since the cache and the web data both
// have 82 but read "Safe to Remove" and "Probably Leftover". Items matched only by application
// name score 42 and stay at "Review".
inline constexpr std::string_view analysis = R"golden(application ~/Applications/Vendor7 App3.app
identity Vendor7 App3 | com.vendor7.app3 | com.vendor7.app3 | TEAM07XYZ
group TEAM07XYZ.com.vendor7.shared
~/Applications/Vendor7 App3.app/ | Application | Safe to Remove | 100 | -
    Selected application 100: This is the application bundle you selected.
~/Library/Preferences/com.vendor7.app3.plist | Preference | Safe to Remove | 100 | -
    Bundle identifier 70: Named exactly for this app's bundle identifier com.vendor7.app3.
    Application name 26: The filename contains the normalized application name.
    Known location 12: This is an app-scoped preference location.
~/Library/Caches/com.vendor7.app3/ | Cache | Safe to Remove | 82 | -
    Bundle identifier 70: Named exactly for this app's bundle identifier com.vendor7.app3.
    Known location 12: This is an app-scoped cache location.
~/Library/Saved Application State/com.vendor7.app3.savedState/ | Saved State | Probably Leftover | 100 | -
    Bundle identifier 70: Named exactly for this app's bundle identifier com.vendor7.app3.
    Application name 26: The filename contains the normalized application name.
    Known location 12: This is an app-scoped saved state location.
~/Library/HTTPStorages/com.vendor7.app3/ | Web Data | Probably Leftover | 82 | -
    Bundle identifier 70: Named exactly for this app's bundle identifier com.vendor7.app3.
    Known location 12: This is an app-scoped web data location.
~/Library/WebKit/com.vendor7.app3/ | Web Data | Probably Leftover | 82 | -
    Bundle identifier 70: Named exactly for this app's bundle identifier com.vendor7.app3.
    Known location 12: This is an app-scoped web data location.
~/Library/Application Support/Vendor7 App3/ | Application Support | Review | 42 | -
    Application name 42: The filename exactly matches the application name.
~/Library/Logs/Vendor7 App3/ | Log | Review | 42 | -
    Application name 42: The filename exactly matches the application name.
)golden";

// Three groups of five items, one group for each application absent from the discovery text, with
// the items in path order. Every item scores 55 from the identifier in its name; the other two
// evidence lines carry 0 points and only explain. The label still differs at the same score. The
// test passes Vendor1 App3 as a removed application, so its items cite the uninstall history and
// read "Probably Leftover". For Vendor3 and Vendor5 there is no such record, and an installed
// application shares the developer prefix, so their items read "Review".
inline constexpr std::string_view orphans = R"golden(group com.vendor1.app3
  ~/Library/Caches/com.vendor1.app3/ | Cache | Probably Leftover | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor1.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Related helper or component 0: Uninstall history records Vendor1 App3; this file's identifier com.vendor1.app3 matches that removed app.
  ~/Library/HTTPStorages/com.vendor1.app3/ | Web Data | Probably Leftover | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor1.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Related helper or component 0: Uninstall history records Vendor1 App3; this file's identifier com.vendor1.app3 matches that removed app.
  ~/Library/Preferences/com.vendor1.app3.plist | Preference | Probably Leftover | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor1.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Related helper or component 0: Uninstall history records Vendor1 App3; this file's identifier com.vendor1.app3 matches that removed app.
  ~/Library/Saved Application State/com.vendor1.app3.savedState/ | Saved State | Probably Leftover | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor1.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Related helper or component 0: Uninstall history records Vendor1 App3; this file's identifier com.vendor1.app3 matches that removed app.
  ~/Library/WebKit/com.vendor1.app3/ | Web Data | Probably Leftover | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor1.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Related helper or component 0: Uninstall history records Vendor1 App3; this file's identifier com.vendor1.app3 matches that removed app.
group com.vendor3.app3
  ~/Library/Caches/com.vendor3.app3/ | Cache | Review | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor3.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Same developer 0: Shares the developer prefix com.vendor3 with the installed app "Vendor3 App0"; it may be left over from an earlier app by the same developer. Absence of an installed owner is not proof of safe removal.
  ~/Library/HTTPStorages/com.vendor3.app3/ | Web Data | Review | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor3.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Same developer 0: Shares the developer prefix com.vendor3 with the installed app "Vendor3 App0"; it may be left over from an earlier app by the same developer. Absence of an installed owner is not proof of safe removal.
  ~/Library/Preferences/com.vendor3.app3.plist | Preference | Review | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor3.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Same developer 0: Shares the developer prefix com.vendor3 with the installed app "Vendor3 App0"; it may be left over from an earlier app by the same developer. Absence of an installed owner is not proof of safe removal.
  ~/Library/Saved Application State/com.vendor3.app3.savedState/ | Saved State | Review | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor3.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Same developer 0: Shares the developer prefix com.vendor3 with the installed app "Vendor3 App0"; it may be left over from an earlier app by the same developer. Absence of an installed owner is not proof of safe removal.
  ~/Library/WebKit/com.vendor3.app3/ | Web Data | Review | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor3.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Same developer 0: Shares the developer prefix com.vendor3 with the installed app "Vendor3 App0"; it may be left over from an earlier app by the same developer. Absence of an installed owner is not proof of safe removal.
group com.vendor5.app3
  ~/Library/Caches/com.vendor5.app3/ | Cache | Review | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor5.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Same developer 0: Shares the developer prefix com.vendor5 with the installed app "Vendor5 App0"; it may be left over from an earlier app by the same developer. Absence of an installed owner is not proof of safe removal.
  ~/Library/HTTPStorages/com.vendor5.app3/ | Web Data | Review | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor5.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Same developer 0: Shares the developer prefix com.vendor5 with the installed app "Vendor5 App0"; it may be left over from an earlier app by the same developer. Absence of an installed owner is not proof of safe removal.
  ~/Library/Preferences/com.vendor5.app3.plist | Preference | Review | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor5.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Same developer 0: Shares the developer prefix com.vendor5 with the installed app "Vendor5 App0"; it may be left over from an earlier app by the same developer. Absence of an installed owner is not proof of safe removal.
  ~/Library/Saved Application State/com.vendor5.app3.savedState/ | Saved State | Review | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor5.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Same developer 0: Shares the developer prefix com.vendor5 with the installed app "Vendor5 App0"; it may be left over from an earlier app by the same developer. Absence of an installed owner is not proof of safe removal.
  ~/Library/WebKit/com.vendor5.app3/ | Web Data | Review | 55 | -
    Bundle identifier 55: The artifact name contains reverse-DNS identifier com.vendor5.app3.
    No installed owner 0: No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.
    Same developer 0: Shares the developer prefix com.vendor5 with the installed app "Vendor5 App0"; it may be left over from an earlier app by the same developer. Absence of an installed owner is not proof of safe removal.
)golden";

// Twenty-two rows, each with path, name, symbol, category, kind, original folder and verdict, and
// the reasons indented below. The archives, projects and the application come first, then the
// twelve empty files by name, then the dangling link. Name order ignores case and accents at
// first, so ångström precedes Document 10, and it compares digits one by one, so Document 10
// precedes document 9. A dash means that no original folder was recorded. Only the archives read
// "review"; their rows show the name in the Trash, such as Archive 3.zip, not the original
// Archive.zip. The .DS_Store file gets no row.
inline constexpr std::string_view trash = R"golden(~/.Trash/Project 3 | Project 3 | folder | Folder | folder | /Users/u/Developer | likelyWanted
    Trashed today
~/.Trash/Project 2 | Project 2 | folder | Folder | folder | /.Trash | likelyWanted
    Trashed today
~/.Trash/Archive 3.zip | Archive 3.zip | doc.zipper | Archive | item | /Users/u/Downloads | review
    Regenerable archive
    Trashed today
~/.Trash/Project 1 | Project 1 | folder | Folder | folder | /Users/u/Developer | likelyWanted
    Trashed today
~/.Trash/Archive 2.zip | Archive 2.zip | doc.zipper | Archive | item | /Users/u/Downloads | review
    Regenerable archive
    Trashed today
~/.Trash/Project 0 | Project 0 | folder | Folder | folder | /.Trash | likelyWanted
    Trashed today
~/.Trash/Archive 1.zip | Archive 1.zip | doc.zipper | Archive | item | /Users/u/Downloads | review
    Regenerable archive
    Trashed today
~/.Trash/Old Application.app | Old Application.app | macwindow | Application | folder | - | likelyWanted
    Application
    Trashed today
~/.Trash/Archive 0.zip | Archive 0.zip | doc.zipper | Archive | item | /Users/u/Downloads | review
    Regenerable archive
    Trashed today
~/.Trash/_underscore | _underscore | doc | Other | item | /Users/u/Documents | likelyWanted
    Trashed today
~/.Trash/2024 Taxes | 2024 Taxes | doc | Other | item | - | likelyWanted
    Trashed today
~/.Trash/ångström | ångström | doc | Other | item | - | likelyWanted
    Trashed today
~/.Trash/Document 10 | Document 10 | doc | Other | item | /Users/u/Documents | likelyWanted
    Trashed today
~/.Trash/document 9 | document 9 | doc | Other | item | /Users/u/Documents | likelyWanted
    Trashed today
~/.Trash/Report 2.txt | Report 2.txt | doc.text | Document | item | /Users/u/Documents | likelyWanted
    Personal document
    Trashed today
~/.Trash/report.txt | report.txt | doc.text | Document | item | /Users/u/Documents | likelyWanted
    Personal document
    Trashed today
~/.Trash/resume.pdf | resume.pdf | doc.text | Document | item | /Users/u/Documents | likelyWanted
    Personal document
    Trashed today
~/.Trash/Résumé.pdf | Résumé.pdf | doc.text | Document | item | - | likelyWanted
    Personal document
    Trashed today
~/.Trash/Zeta | Zeta | doc | Other | item | /Users/u/Documents | likelyWanted
    Trashed today
~/.Trash/Ωmega | Ωmega | doc | Other | item | /Users/u/Documents | likelyWanted
    Trashed today
~/.Trash/日本語.txt | 日本語.txt | doc.text | Document | item | - | likelyWanted
    Personal document
    Trashed today
~/.Trash/Dangling link | Dangling link | link | Symlink | item | - | likelyWanted
    Trashed today
)golden";

}  // namespace corvanta::golden
