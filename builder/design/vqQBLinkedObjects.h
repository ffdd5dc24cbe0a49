// The linked objects of a box: the objects its object's foreign keys join it to, offered by the box's
// linked-objects button; choosing one adds that object with the relation's links.
#pragma once

class TvqDatasource;
class TvqMenuItem;
class TvqMetadataRelation;

// Fills the builder's popup menu (under Parent, or at its top level) with the objects that refer to the
// datasource's object (image 0), then those it refers to (image 1); the relations already used by links
// are checked. A box without linked objects gets the disabled item "No linked objects".
void vqFillLinkedObjectsMenu(TvqDatasource *Datasource, TvqMenuItem *Parent);
// The image list of those two images, for the menu that shows them.
extern const char *const vqLinkedObjectsImageList;
// Adds the other object of Relation next to Datasource and links the relation's field pairs; the new
// datasource, or null.
TvqDatasource *vqAddLinkedObject(TvqDatasource *Datasource, TvqMetadataRelation *Relation);
