// Construction, expression levels and errors of the parser.
#include "clsParser.h"

namespace ortanis {

clsParser::clsParser(clsParserArchive* archive) : states_(1), archive_(archive), scopes_(1), functions_(true)
{
    PushState();
}

clsParser::~clsParser()
{
    scopes_.Clear(true, false);
    functions_.Clear(true);
}

int clsParser::PushState()
{
    ++level_;
    clsExpressionState* state = states_.Get(level_);
    if (!state) {
        state = new clsExpressionState;
        states_.Set(level_, state, true);
    }
    state_ = state;
    return level_;
}

int clsParser::PopState()
{
    if (level_ > 0) --level_;
    state_ = states_.Get(level_);
    return level_;
}

int clsParser::SetError(int code, int position)
{
    state_->errorCode = code;
    state_->errorPos = position;
    return code;
}

int clsParser::SetErrorCode(int code)
{
    state_->errorCode = code;
    return code;
}

int clsParser::GetError(clsString& text) const
{
    const int code = state_->errorCode;
    text = ParserErrorText(code);
    if (code != 0) {
        text += ": ";
        const int pos = state_->errorPos;
        if (pos >= 0 && pos < state_->formula.Length()) text += state_->formula.Mid(pos);
    }
    return code;
}

} // namespace ortanis
