// Stopping the writing of a tree from a node's begin event, for a text known to be of no use past it.
#pragma once

class TSQLBuilder;
class TastNode;

// Builder->BeginNode (Node) unless the writing of Builder is stopped; whether Node is to be written (not
// when its own begin event stopped the writing).
bool vqBeginNode(TSQLBuilder *Builder, TastNode *Node);
// From a begin event of Builder: no node is written any more until Builder's Reset, so that the text
// ends without walking the rest of the tree; the nodes being written finish their own texts.
void vqStopWriting(const TSQLBuilder *Builder);
bool vqWritingStopped(const TSQLBuilder *Builder);
