// The prize-giving page: one HTML file with its style and script inline and every chart drawn
// as inline SVG, in the skin's colours. The script only hides and shows what the page holds.
#include "EntryNames.h"
#include "Release.h"

#include <algorithm>
#include <cstdio>

namespace {

// Builds the page as one string from the results and the labels, and knows such a page again by
// the tag held here. ReleasePage writes the head, a shared gradient and the script around one
// section per category, in which each entry is a list item with a bar from PointsBar and a chart
// from ScoreChart. The script finds the sections, their `li`, `h2` and `.note` elements and the
// footer by selector, and reveals the items from the bottom up, so they must stand in rank order.
const char generator[] = "<meta name=\"generator\" content=\"vexomir-tally\">";

// Replaces the characters that could end text or a quoted attribute value. They are ASCII, so the
// bytes of a UTF-8 sequence pass through unchanged.
std::string Escaped(const std::string& text)
{
    std::string html;
    for (char c : text) {
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        case '\'': html += "&#39;"; break;
        default: html += c;
        }
    }
    return html;
}

// Writes an SVG length to a tenth of a unit. The values passed here reach 1000.0 at most, well
// within the buffer.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The skin's palette: deep violet body, pale lilac text, gold, sunset pink and copper blue.
const char style[] = R"(
:root{--body:#10082c;--deep:#08061a;--panel:#141036;--edge:#342878;--text:#ece8ff;
--dim:#8278be;--gold:#ffd448;--pink:#ff3c6e;--label:#82e8ff;--link:#5adcff}
*{box-sizing:border-box}
html{background:var(--deep)}
body{margin:0;min-height:100vh;padding:32px 64px 72px;color:var(--text);
background:linear-gradient(var(--body),var(--deep));font:32px/1.25 "DejaVu Sans",Verdana,sans-serif}
header{text-align:center;margin-bottom:24px}
h1{margin:0;font-size:72px;color:var(--gold);text-shadow:0 4px 0 #2c0840}
header p{margin:4px 0 0;font-size:36px;color:var(--dim)}
section{margin:0 0 48px}
h2{margin:0 0 16px;font-size:60px;color:var(--label);border-bottom:4px solid var(--edge);
position:sticky;top:0;z-index:1;background:var(--deep)}
ol{list-style:none;margin:0;padding:0}
li{display:grid;grid-template-columns:130px 1fr 440px 300px;gap:24px;align-items:center;
padding:10px 16px;margin:0 0 10px;scroll-margin:120px 0 80px;background:var(--panel);border:3px solid var(--edge);border-radius:10px}
li.current{border-color:var(--gold);box-shadow:0 0 24px #ffd44866}
.rank{font-size:64px;font-weight:bold;color:var(--gold);text-align:right}
.unranked .rank{color:var(--dim)}
.name{font-size:44px;font-weight:bold;overflow-wrap:anywhere;min-width:0}
.title{display:-webkit-box;-webkit-box-orient:vertical;-webkit-line-clamp:2;overflow:hidden}
.facts{display:block;font-size:28px;font-weight:normal;color:var(--dim)}
.points svg{display:block;width:100%;height:44px}
.points span{font-size:36px;font-weight:bold}
svg.scores{display:block;width:300px;height:112px}
svg.scores text{font:16px sans-serif;fill:var(--dim);text-anchor:middle}
.note{color:var(--dim);font-size:28px}
footer{position:fixed;left:0;right:0;bottom:0;padding:12px 32px;text-align:right;
color:var(--dim);background:var(--deep);font-size:24px;display:none}
.js section{display:none}
.js section.shown{display:block}
.js li.hidden{display:none}
.js footer{display:block}
)";

// Reveals the shown category's entries from the last to the first, then the next category:
// the entry just revealed on top, under it as many of those revealed before as fit above the
// footer, so that every step fits the screen whatever the number of entries. Right, down,
// space, Page Down, Enter and a click go on; left, up, Page Up and Backspace back.
const char script[] = R"(
(function(){
var d=document,sections=[].slice.call(d.querySelectorAll('section')),steps=[];
sections.forEach(function(s,c){var n=s.querySelectorAll('li').length;for(var k=0;k<=n;k++)steps.push([c,k]);});
d.documentElement.className='js';
var at=0,footer=d.querySelector('footer');
function show(){
 var c=steps[at][0],k=steps[at][1];
 sections.forEach(function(s,i){s.className=i==c?'shown':'';});
 [].forEach.call(d.querySelectorAll('li.current'),function(r){r.classList.remove('current');});
 var rows=sections[c].querySelectorAll('li'),n=rows.length,note=sections[c].querySelector('.note');
 footer.textContent=sections[c].querySelector('h2').textContent+' \u00b7 '+k+' of '+n+' shown \u00b7 \u2192 next, \u2190 back';
 window.scrollTo(0,0);
 for(var i=0;i<n;i++)rows[i].classList.add('hidden');
 if(k)rows[n-k].classList.add('current');
 var room=footer.getBoundingClientRect().top,last=n-k-1;
 function fits(){var b=note?note.getBoundingClientRect().bottom:last>=n-k?rows[last].getBoundingClientRect().bottom:0;return b<=room&&d.documentElement.scrollHeight<=window.innerHeight;}
 while(last+1<n){rows[last+1].classList.remove('hidden');last++;
  if(last>n-k&&!fits()){rows[last].classList.add('hidden');last--;break;}}
 d.body.setAttribute('data-step',at);
}
function go(by){at=Math.max(0,Math.min(steps.length-1,at+by));show();}
d.addEventListener('keydown',function(e){
 var k=e.key;
 if(k=='ArrowRight'||k=='ArrowDown'||k==' '||k=='PageDown'||k=='Enter')go(1);
 else if(k=='ArrowLeft'||k=='ArrowUp'||k=='PageUp'||k=='Backspace')go(-1);
 else if(k=='Home'){at=0;show();}else if(k=='End'){at=steps.length-1;show();}
 else return;
 e.preventDefault();});
d.addEventListener('click',function(){go(1);});
window.addEventListener('resize',function(){if(steps.length)show();});
if(steps.length)show();
})();
)";

// How many gave each score: ten bars over their scores, the tallest as high as the chart.
std::string ScoreChart(const EntryResult& entry)
{
    // Starts at 1, so that an entry without votes divides by 1 and gets ten bars of height 0.
    long long most = 1;
    for (int s = 1; s <= 10; ++s) most = std::max(most, entry.scoreVotes[static_cast<size_t>(s)]);
    std::string svg = "<svg class=\"scores\" viewBox=\"0 0 230 96\" role=\"img\"><title>";
    // The same numbers as text, which browsers show as a tooltip: 2 × 9 means that two voters gave
    // a 9.
    for (int s = 1; s <= 10; ++s)
        svg += (s > 1 ? ", " : "") + std::to_string(entry.scoreVotes[static_cast<size_t>(s)])
            + " \xc3\x97 " + std::to_string(s);
    svg += "</title>";
    for (int s = 1; s <= 10; ++s) {
        // Bars stand on y = 70 and reach up to 68 units. If the most frequent score has 4 votes, a
        // score with 2 gets a height of 34.0 and starts at y = 36.0.
        double height = 68.0 * static_cast<double>(entry.scoreVotes[static_cast<size_t>(s)])
            / static_cast<double>(most);
        // Ten bars 18 wide at steps of 23: the first starts at 3, the last at 210 and ends at 228,
        // inside the view box's 230.
        int x = 3 + (s - 1) * 23;
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + Number(70 - height)
            + "\" width=\"18\" height=\"" + Number(height) + "\" fill=\""
            + (s >= 8        ? "#ffd448"
                    : s >= 4 ? "#5adcff"
                             : "#ff3c6e")
            + "\"/>";
        // x + 9 is the middle of the bar, as the style anchors these labels at their centre.
        svg += "<text x=\"" + std::to_string(x + 9) + "\" y=\"92\">" + std::to_string(s)
            + "</text>";
    }
    return svg + "</svg>";
}

// Draws the points as a share of the category's highest: 150 of 200 gives 750.0 of the 1000 units.
// The drawing is stretched to its column without keeping its proportions.
std::string PointsBar(long long points, long long most)
{
    // Where no entry has points `most` is 0, and the bar stays empty instead of dividing by it.
    double width = most > 0 ? 1000.0 * static_cast<double>(points) / static_cast<double>(most) : 0;
    // The fill refers by id to the gradient that ReleasePage defines once at the top of the body;
    // renaming it there leaves the bars without colour.
    return "<svg viewBox=\"0 0 1000 44\" preserveAspectRatio=\"none\"><rect width=\"1000\" "
           "height=\"44\" rx=\"8\" fill=\"#08061a\"/><rect width=\""
        + Number(width) + "\" height=\"44\" rx=\"8\" fill=\"url(#sun)\"/></svg>";
}

}  // namespace

std::string ReleasePage(const std::vector<CategoryResult>& results, const ReleaseInfo& info)
{
    // Escaped is applied last, to the text in the form in which it will be shown.
    std::string competition = Escaped(ShownText(info.competition));
    // The policy allows inline style and script and blocks what would be fetched, so a linked font
    // or picture added later would not load. The generator tag must stay ahead of the title and
    // near the start, where IsReleasePage looks for it.
    std::string html
        = std::string("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                      "'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width\">\n")
        + generator + "\n<title>" + competition + ": results</title>\n<style>" + style
        + "</style></head>\n<body>\n"
        + "<svg width=\"0\" height=\"0\" style=\"position:absolute\"><linearGradient id=\"sun\">"
          "<stop offset=\"0\" stop-color=\"#ff3c6e\"/><stop offset=\"1\" stop-color=\"#ffd448\"/>"
          "</linearGradient></svg>\n"
        + "<header><h1>" + competition + "</h1><p>Results"
        + (info.deadline.empty() ? ""
                                 : " \xc2\xb7 votes sent by " + Escaped(ShownText(info.deadline)))
        + " \xc2\xb7 " + std::to_string(info.voters) + (info.voters == 1 ? " voter" : " voters")
        + "</p></header>\n";
    for (size_t c = 0; c < results.size(); ++c) {
        const CategoryResult& category = results[c];
        // Taken over all entries and not from the first, since in a ranking by average the leader
        // may have fewer points than others.
        long long most = 0;
        for (const EntryResult& entry : category.entries) most = std::max(most, entry.points);
        html += "<section><h2>" + Escaped(ShownText(category.name)) + "</h2>\n<ol>\n";
        bool unranked = false;
        for (const RankedEntry& ranked : Rank(category, info.rule)) {
            const EntryResult& entry = *ranked.entry;
            // Rank's order differs from that of the labels, which follow the results, so the
            // label's index is recovered from the entry's address. This needs `ranked.entry` to
            // point into `category.entries` and not at a copy.
            size_t index = static_cast<size_t>(ranked.entry - category.entries.data());
            unranked = unranked || ranked.rank == 0;
            std::string facts
                = std::to_string(entry.votes) + (entry.votes == 1 ? " vote" : " votes");
            // Without votes there is nothing to average, so the facts end at "0 votes".
            if (entry.votes > 0)
                facts += " \xc2\xb7 average " + FormatAverage(entry.points, entry.votes);
            // Rank 0 marks an entry that is not ranked: it gets a dash and the dimmed class. `at`
            // throws std::out_of_range when the labels lack this category or entry, so
            // `info.labels` must cover the results in full.
            html += std::string("<li") + (ranked.rank == 0 ? " class=\"unranked\"" : "")
                + " data-rank=\"" + std::to_string(ranked.rank) + "\"><span class=\"rank\">"
                + (ranked.rank > 0 ? std::to_string(ranked.rank) : "\xe2\x80\x93")
                + "</span><span class=\"name\"><span class=\"title\">"
                + Escaped(info.labels.at(c).at(index)) + "</span>" + "<span class=\"facts\">"
                + facts + "</span></span><span class=\"points\">" + PointsBar(entry.points, most)
                + "<span>" + std::to_string(entry.points)
                + (entry.points == 1 ? " point" : " points") + "</span></span>" + ScoreChart(entry)
                + "</li>\n";
        }
        html += "</ol>\n";
        // At most one of the three notes is written per section. The script looks for a single
        // `.note` and measures its lower edge to decide how many entries fit above the footer.
        if (!category.entries.empty() && !HasVotes(category)) {
            html += "<p class=\"note\">No votes: nobody ranked</p>\n";
        } else if (unranked) {
            // An average takes at least one vote, so with a minimum of 0 the note says "fewer than
            // 1 vote".
            long long least
                = info.rule.byAverage ? std::max(info.rule.minVotes, 1LL) : info.rule.minVotes;
            html += "<p class=\"note\">\xe2\x80\x93: fewer than " + std::to_string(least)
                + (least == 1 ? " vote" : " votes") + ", not ranked</p>\n";
        }
        if (category.entries.empty()) html += "<p class=\"note\">No entries</p>\n";
        html += "</section>\n";
    }
    // The script runs as soon as it is parsed and looks up the sections and the footer at once, so
    // it has to come after them.
    return html + "<footer></footer>\n<script>" + script + "</script>\n</body></html>\n";
}

// A missing tag gives npos, which also fails the test against 400. The text ahead of the tag is
// constant and shorter than that, so a long competition name cannot push it out of range. Changing
// `generator` would leave pages written before the change unrecognised.
bool IsReleasePage(const std::string& bytes)
{
    return bytes.rfind("<!DOCTYPE html>", 0) == 0 && bytes.find(generator) < 400;
}
