// What follows adding a database object to a SELECT block from the metadata tree or the add-object
// dialog: links from foreign-key relations and links on equal field names, as the link options say. One
// routine for both ways in, so a table gets the same links however the user adds it.
#pragma once

class TvqDatasource;
class TvqUnionSubQuery;

void vqLinkAddedObject(TvqUnionSubQuery *Union, TvqDatasource *Datasource);
